// uia_bench: the picture's hot paths. A translucent fill and an opaque copy of 1920 x 1080 pixels,
// and on Windows the blit of a 1280 x 1024 picture through the device context into a DIB section
// of a memory device context. Prints the best of many runs in milliseconds.
#include "Picture_UIA.h"

#if defined(_WIN32)
#include "DeviceContext_WIN32.h"
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

template <class Step> double BestMilliseconds(int runs, Step step) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count());
    }
    return best;
}

} // namespace

int main() {
    using QX::UIA::Picture;
    Picture target, source;
    if (!target.create(1920, 1080) || !source.create(1920, 1080)) return 1;
    source.fill(0xFF336699u);
    target.fill(0xFFFFFFFFu);
    const double fill = BestMilliseconds(50, [&] { target.fillArea(0, 0, 1920, 1080, 0x80FF0000u); });
    const double copy = BestMilliseconds(50, [&] { target.copyArea(0, 0, 1920, 1080, source, 0, 0); });
    source.setTransparent(true);
    const double blend = BestMilliseconds(50, [&] { target.copyArea(0, 0, 1920, 1080, source, 0, 0); });
    std::printf("translucent fill 1920x1080: %.3f ms (limit 3)\n", fill);
    std::printf("opaque copy 1920x1080:      %.3f ms (limit 2)\n", copy);
    std::printf("blended copy 1920x1080:     %.3f ms\n", blend);
#if defined(_WIN32)
    Picture client;
    if (!client.create(1280, 1024)) return 1;
    client.fill(0xFF204080u);
    HDC memory = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 1280, -1024, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory == nullptr || dib == nullptr) return 1;
    HGDIOBJ old = SelectObject(memory, dib);
    QX::UIA::DeviceContext dc;
    PAINTSTRUCT paint{};
    dc.attach(memory);
    dc.setPaint(&paint);
    const double blit = BestMilliseconds(50, [&] {
        dc.drawPicture(client);
        GdiFlush();
    });
    dc.setPaint(nullptr);
    dc.detach();
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    std::printf("blit 1280x1024 to a memory DC's DIB section: %.3f ms (limit 5)\n", blit);
#endif
    return 0;
}
