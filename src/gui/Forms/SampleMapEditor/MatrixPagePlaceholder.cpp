// The matrix page's maker until the matrix page exists: an empty page of the page's size. The unit
// that defines the matrix page defines NewMatrixMappingPage and this file goes.
#include "MapEditorPages.h"
#include "SamplerClient.h"

MapEditorForm* NewMatrixMappingPage(MapEditorManager& manager) {
    auto* page = new MapEditorForm(&manager);
    page->setSize({560, 300});
    return page;
}
