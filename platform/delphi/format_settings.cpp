/*
 * Creates the shared default formats once, on first use.
 */
#include "platform/delphi/format_settings.h"

namespace platform::delphi {

const FormatSettings& DefaultFormatSettings() {
    static const FormatSettings settings;
    return settings;
}

}  // namespace platform::delphi
