// Runs slot and event-handler bodies so that no exception crosses the Qt
// event loop: whatever they throw is shown as the application shows an
// unhandled exception, and the loop goes on.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// The text the exception display shows: the message with a closing period
// added unless it already ends in punctuation.
std::string exceptionDisplayText(std::string_view message);

// Shows `message` as the application's exception display (an error box with
// the application's title) through the current interaction.
void showApplicationException(std::string_view message);

// The application's handler of exceptions that reach the event loop (the
// main window installs one that also logs them). Without one, the exception
// display shows them. Returns the handler installed before.
using ApplicationExceptionHandler = std::function<void(std::exception_ptr)>;
ApplicationExceptionHandler setApplicationExceptionHandler(ApplicationExceptionHandler handler);

// Hands the exception in flight to the application's handler, or shows it
// (call only inside a catch block).
void showCurrentException() noexcept;

// Runs `body`; returns true when it finished without throwing.
template <class Body>
bool guarded(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        showCurrentException();
        return false;
    }
}

// Wraps a callable for connect(): the returned functor runs it guarded.
template <class Fn>
auto guardedSlot(Fn fn) {
    return [fn = std::move(fn)](auto&&... args) mutable noexcept {
        guarded([&] { fn(std::forward<decltype(args)>(args)...); });
    };
}

// The same for a slot body that takes none of the signal's arguments.
template <class Fn>
auto guardedAction(Fn fn) {
    return [fn = std::move(fn)](auto&&...) mutable noexcept { guarded(fn); };
}

}  // namespace platform
