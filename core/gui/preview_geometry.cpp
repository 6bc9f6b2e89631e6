/*
 * Keeps one preview geometry for the whole program, copies it from and to the settings by
 * orientation, and decides where a new preview opens. Restore fills the shared geometry before a
 * preview is placed; Save copies it back into the settings once the preview has updated it.
 */
#include "core/gui/preview_geometry.h"

#include "core/core_state.h"

#include <algorithm>

namespace core::gui {

PreviewGeometry& currentPreviewGeometry() {
    static PreviewGeometry geometry;
    return geometry;
}

void RestorePreviewGeometry(int orientation) {
    // An orientation other than 0 or 1 leaves the shared geometry as it was.
    const Settings& s = settings();
    PreviewGeometry& g = currentPreviewGeometry();
    if (orientation == 0)
        g = {s.PortraitPreviewDialogLeft, s.PortraitPreviewDialogTop, s.PortraitPreviewDialogWidth,
             s.PortraitPreviewDialogHeight, s.PortraitPreviewDialogState};
    else if (orientation == 1)
        g = {s.LandscapePreviewDialogLeft, s.LandscapePreviewDialogTop, s.LandscapePreviewDialogWidth,
             s.LandscapePreviewDialogHeight, s.LandscapePreviewDialogState};
}

void SavePreviewGeometry(int orientation) {
    Settings& s = settings();
    const PreviewGeometry& g = currentPreviewGeometry();
    if (orientation == 0) {
        s.PortraitPreviewDialogLeft = g.Left;
        s.PortraitPreviewDialogTop = g.Top;
        s.PortraitPreviewDialogWidth = g.Width;
        s.PortraitPreviewDialogHeight = g.Height;
        s.PortraitPreviewDialogState = g.State;
    } else if (orientation == 1) {
        s.LandscapePreviewDialogLeft = g.Left;
        s.LandscapePreviewDialogTop = g.Top;
        s.LandscapePreviewDialogWidth = g.Width;
        s.LandscapePreviewDialogHeight = g.Height;
        s.LandscapePreviewDialogState = g.State;
    }
}

PreviewPlacement placePreview(const PreviewGeometry& current, const PlainRect& workArea, int screenWidth,
                              int screenHeight, int designedWidth, int minimumHeight) {
    // Four fifths of the screen, but no less than the minimum: 768 gives 614, and the top is then
    // (768 - 614) / 2 = 77.
    const int height = std::max(static_cast<int>(0.8 * screenHeight), minimumHeight);
    const PreviewPlacement byDefault{
        {(screenWidth - designedWidth) / 2, (screenHeight - height) / 2, designedWidth, height}, false};
    // A Left of -1 marks the geometry as not set, whatever the other fields hold.
    if (current.Left == -1) return byDefault;
    // The stored rectangle is ignored, so leaving the maximized state leads to the default one.
    if (current.State == 1) return {byDefault.rect, true};
    if (current.State == -1 || current.State == 0) {
        const int right = workArea.left + workArea.width;
        const int bottom = workArea.top + workArea.height;
        // The comparisons are strict: with a work area starting at 0, a Left of -9 is accepted and
        // -10 is not.
        if (current.Left > workArea.left - 10 && current.Top > workArea.top - 10 &&
            current.Left + current.Width < right + 10 && current.Top + current.Height < bottom + 10)
            return {{current.Left, current.Top, current.Width, current.Height}, false};
    }
    return byDefault;
}

}  // namespace core::gui
