// A typist at an X server, on a connection of its own: presses keys through the XTEST
// extension, as xdotool does, and reads a window's pixels back from the server, so a key's
// way is timed from the server to what the server shows.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>

struct xcb_connection_t;

class XTyping {
public:
    // Connects to the display in DISPLAY; false from ok() when it cannot.
    XTyping();
    ~XTyping();
    XTyping(const XTyping&) = delete;
    XTyping& operator=(const XTyping&) = delete;

    bool ok() const { return keycodes_[0] != 0; }
    QString error() const { return error_; }

    // Presses and releases the key of a lowercase letter, sent at once.
    void typeLetter(char letter);
    // Moves the pointer to a point on the screen.
    void movePointer(int x, int y);
    // What the window shows inside `rect` (window pixels), as the server has it now.
    QByteArray pixels(std::uint32_t window, const QRect& rect);

private:
    void fakeInput(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0);

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint8_t keycodes_[26] = {};
    QString error_;
};
