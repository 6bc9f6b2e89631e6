#include "platform/qtgui/guarded.h"

#include "platform/interaction/interaction.h"
#include "platform/qttext/qttext.h"

#include <QCoreApplication>

#include <new>
#include <stdexcept>

namespace platform {

std::string exceptionDisplayText(std::string_view message) {
    std::string text(message);
    // Characters above '.' (letters, digits, most punctuation) get a period;
    // blanks, '!', '.', '-' and the like stand as they are.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

void showApplicationException(std::string_view message) {
    const std::string title = toAnsi(QCoreApplication::applicationName());
    currentInteraction().message(exceptionDisplayText(message), MessageKind::error, title);
}

namespace {
ApplicationExceptionHandler& applicationHandler() {
    static ApplicationExceptionHandler handler;
    return handler;
}
}  // namespace

ApplicationExceptionHandler setApplicationExceptionHandler(ApplicationExceptionHandler handler) {
    std::swap(applicationHandler(), handler);
    return handler;
}

void showCurrentException() noexcept {
    try {
        if (const ApplicationExceptionHandler& handler = applicationHandler()) {
            handler(std::current_exception());
            return;
        }
    } catch (...) {
        // A failing handler falls back to the plain display below.
    }
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            showApplicationException("Out of memory");
        } catch (const std::exception& e) {
            showApplicationException(e.what());
        } catch (...) {
            showApplicationException("Unknown exception");
        }
    } catch (...) {
        // The display itself failed; there is nobody left to tell.
    }
}

}  // namespace platform
