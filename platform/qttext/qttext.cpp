#include "platform/qttext/qttext.h"

#include "platform/charset/charset.h"

namespace platform {

QString fromAnsi(std::string_view ansi) {
    QString out(static_cast<qsizetype>(ansi.size()), Qt::Uninitialized);
    QChar* data = out.data();
    for (std::size_t i = 0; i < ansi.size(); ++i) {
        // Every 1252 character lies in the basic plane: one UTF-16 unit.
        data[i] = QChar(static_cast<char16_t>(ansiToUnicode(static_cast<unsigned char>(ansi[i]))));
    }
    return out;
}

std::string toAnsi(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    const QChar* data = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = data[i].unicode();
        if (QChar::isHighSurrogate(unit)) {
            // A pair is one character outside 1252: one '?' for both units.
            if (i + 1 < size && QChar::isLowSurrogate(data[i + 1].unicode())) ++i;
            out += '?';
            continue;
        }
        out += static_cast<char>(unicodeToAnsi(unit).value_or('?'));
    }
    return out;
}

}  // namespace platform
