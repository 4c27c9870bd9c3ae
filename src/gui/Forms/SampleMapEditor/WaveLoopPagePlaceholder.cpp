// The wave/loop page's maker until the wave/loop page exists: an empty page of the page's size. The
// unit that defines the wave/loop page defines NewWaveLoopPage and this file goes.
#include "MapEditorPages.h"
#include "SamplerClient.h"

MapEditorForm* NewWaveLoopPage(MapEditorManager& manager) {
    auto* page = new MapEditorForm(&manager);
    page->setSize({560, 160});
    return page;
}
