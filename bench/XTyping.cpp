#include "XTyping.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <sys/uio.h>

namespace {

// The XTEST FakeInput request, as the protocol lays it out.
struct FakeInputRequest {
    std::uint8_t majorOpcode;
    std::uint8_t minorOpcode;
    std::uint16_t length;
    std::uint8_t type;
    std::uint8_t detail;
    std::uint8_t pad0[2];
    std::uint32_t time;
    std::uint32_t root;
    std::uint8_t pad1[8];
    std::int16_t rootX;
    std::int16_t rootY;
    std::uint8_t pad2[7];
    std::uint8_t deviceId;
};
static_assert(sizeof(FakeInputRequest) == 36);

constexpr std::uint8_t FakeInputOpcode = 2;
xcb_extension_t xtestExtension = {"XTEST", 0};

} // namespace

XTyping::XTyping() {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) {
        error_ = QStringLiteral("no X display");
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    root_ = xcb_setup_roots_iterator(setup).data->root;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection_, &xtestExtension);
    if (!xtest || !xtest->present) {
        error_ = QStringLiteral("the X server lacks XTEST");
        return;
    }
    const std::uint8_t first = setup->min_keycode;
    const std::uint8_t count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, first, count), nullptr);
    if (!mapping) {
        error_ = QStringLiteral("no keyboard mapping");
        return;
    }
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    std::uint8_t found[26] = {};
    for (int code = 0; code < count; ++code) {
        const xcb_keysym_t symbol = symbols[code * mapping->keysyms_per_keycode];
        if (symbol >= 'a' && symbol <= 'z' && !found[symbol - 'a'])
            found[symbol - 'a'] = std::uint8_t(first + code);
    }
    std::free(mapping);
    for (const std::uint8_t code : found) {
        if (code == 0) {
            error_ = QStringLiteral("a letter has no key");
            return;
        }
    }
    std::copy(std::begin(found), std::end(found), std::begin(keycodes_));
}

XTyping::~XTyping() {
    xcb_disconnect(connection_);
}

void XTyping::fakeInput(std::uint8_t type, std::uint8_t detail, std::int16_t x, std::int16_t y) {
    FakeInputRequest request{};
    request.type = type;
    request.detail = detail;
    request.root = root_;
    request.rootX = x;
    request.rootY = y;
    iovec parts[4] = {};
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    xcb_protocol_request_t protocol = {2, &xtestExtension, FakeInputOpcode, 1};
    xcb_send_request(connection_, 0, parts + 2, &protocol);
}

void XTyping::typeLetter(char letter) {
    const std::uint8_t code = keycodes_[letter - 'a'];
    fakeInput(XCB_KEY_PRESS, code);
    fakeInput(XCB_KEY_RELEASE, code);
    xcb_flush(connection_);
}

void XTyping::movePointer(int x, int y) {
    fakeInput(XCB_MOTION_NOTIFY, 0, std::int16_t(x), std::int16_t(y));
    xcb_flush(connection_);
}

QByteArray XTyping::pixels(std::uint32_t window, const QRect& rect) {
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, std::int16_t(rect.x()),
                      std::int16_t(rect.y()), std::uint16_t(rect.width()),
                      std::uint16_t(rect.height()), ~0u),
        nullptr);
    if (!image)
        return QByteArray();
    const QByteArray data(reinterpret_cast<const char*>(xcb_get_image_data(image)),
                          xcb_get_image_data_length(image));
    std::free(image);
    return data;
}
