// Where the report preview opens: the current rectangle and state, the two
// stored sets (portrait, landscape) of the per-user settings, and the
// placement rule that falls back to a centred default.
#pragma once

namespace core::gui {

struct PreviewGeometry {
    int Left = -1;
    int Top = -1;
    int Width = -1;
    int Height = -1;
    int State = -1;  // -1 not set, 0 normal, 1 maximized
};

// The geometry the next preview opens with and the last one closed with.
PreviewGeometry& currentPreviewGeometry();

// Orientation 0 portrait, 1 landscape; other values do nothing.
void RestorePreviewGeometry(int orientation);
void SavePreviewGeometry(int orientation);

struct PlainRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const PlainRect&) const = default;
};

struct PreviewPlacement {
    PlainRect rect;
    bool maximized = false;
};

// The rectangle a new preview takes: the current geometry when it lies within
// the work area (10 pixels of tolerance each side), else the default
// placement centred on the full screen.
PreviewPlacement placePreview(const PreviewGeometry& current, const PlainRect& workArea, int screenWidth,
                              int screenHeight, int designedWidth, int minimumHeight);

}  // namespace core::gui
