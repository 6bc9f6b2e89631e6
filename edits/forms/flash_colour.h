// An entry form's flash colour on one of its edits.
#pragma once

#include "edits/error_flash.h"

class QColor;
class QWidget;

namespace edits {

// The colour the edit's face shows for a stored colour ($00BBGGRR); the
// system colours give the edit its normal face.
QColor FlashFaceColour(const QWidget& edit, Colour colour);
// Paints the edit's face in that colour.
void ApplyFlashColour(QWidget& edit, Colour colour);

}  // namespace edits
