/*
 * Bridges one platform window to a CWindowWnd. The platform window is created with this object as
 * its handler, so onMessage, hitTest and onFinalMessage route into the virtual HandleMessage,
 * OnHitTest and OnFinalMessage. Every path that calls into derived code first copies the shared
 * alive_ flag, because that code may delete this object; the destructor clears the flag, so code
 * after such a call checks it before touching members. When the window is gone, onFinalMessage
 * releases the platform window, ends any ShowModal loop with the stored close code and tells the
 * derived class last.
 */
#include "skinui/core/window_wnd.h"

#include <cstring>

#include "common/log.h"
#include "platform/system.h"
#include "skinui/core/paint_manager.h"

namespace SkinUI {

namespace {

// Keyboard and mouse messages only; these are the ones offered to
// CPaintManagerUI::TranslateMessage before the window's own handler sees them.
bool isInput(platform::Message m) {
    using platform::Message;
    switch (m) {
        case Message::KeyDown:
        case Message::KeyUp:
        case Message::Char:
        case Message::MouseMove:
        case Message::LButtonDown:
        case Message::LButtonUp:
        case Message::LButtonDblClk:
        case Message::RButtonDown:
        case Message::RButtonUp:
        case Message::MouseWheel: return true;
        default: return false;
    }
}

// Read cursor over a byte buffer for cairo's PNG stream reader; the buffer must outlive the read,
// and offset counts the bytes already handed out.
struct PngReader {
    const std::vector<uint8_t>* bytes;
    size_t offset = 0;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    // A short read fails instead of copying part; offset only advances when enough bytes remain,
    // so it never passes size and the subtraction cannot wrap. Example: 100 bytes, offset 96,
    // length 8 gives 4 < 8, a read error.
    if (reader->bytes->size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes->data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// alive_ is shared with every call in progress so that each can learn the object was deleted
// underneath it.
CWindowWnd::CWindowWnd() : alive_(std::make_shared<bool>(true)) {}

// Clearing the flag first lets any Create, ShowModal or dispatch still on the stack see the
// deletion.
CWindowWnd::~CWindowWnd() {
    *alive_ = false;
    // A window still open goes with its object; the derived parts are gone, so only this class hears it.
    if (window_) window_->destroy();
}

platform::Window* CWindowWnd::Create(platform::Window* owner, const std::wstring& name, uint32_t style,
                                     uint32_t exStyle, int x, int y, int cx, int cy) {
    // cx and cy are a size, turned into right and bottom edges: x 10 and cx 300 give right 310.
    return Create(owner, name, style, exStyle, platform::Rect{x, y, x + cx, y + cy});
}

platform::Window* CWindowWnd::Create(platform::Window* owner, const std::wstring& name, uint32_t style,
                                     uint32_t exStyle, const platform::Rect& bounds) {
    // A second Create on the same object fails and the existing window is kept.
    if (window_) return nullptr;
    platform::WindowOptions options;
    options.title = name;
    options.bounds = bounds;
    options.owner = owner;
    // Style bits become platform options: kThickFrame makes it resizable, kExLayered translucent,
    // kExToolWindow keeps it off the taskbar, and it is a dialog only when it has an owner.
    options.resizable = (style & wndstyle::kThickFrame) != 0;
    options.translucent = (exStyle & wndstyle::kExLayered) != 0;
    options.doubleClicks = (GetClassStyle() & kClassStyleDoubleClicks) != 0;
    options.taskbar = (exStyle & wndstyle::kExToolWindow) == 0;
    options.dialog = owner && IsDialogWindow();
    window_ = platform::createWindow(options, this);
    if (!window_) {
        NLOG(L"the window %s could not be created", std::wstring(GetWindowClassName()));
        return nullptr;
    }
    style_ = style;
    exStyle_ = exStyle;
    if (exStyle & wndstyle::kExTopMost) window_->setTopMost(true);
    // kCreate runs derived code that may close the window or delete this object; the copied flag
    // outlives a deletion, and either case yields null.
    auto alive = alive_;
    SendMessage(uimsg::kCreate);
    if (!*alive || !window_) return nullptr;
    if (style & wndstyle::kVisible) window_->show(true);
    return window_.get();
}

void CWindowWnd::Close(int code) {
    // Posted, not sent, so the close is handled later from the message loop.
    if (window_) window_->postMessage(platform::Message::Close, code);
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
    if (!window_) return;
    if (!show) {
        window_->hide();
    } else {
        window_->show(takeFocus);
    }
}

// The owner stays disabled for the whole loop and is re-enabled whatever ends it. The loop lives
// on this stack and onFinalMessage ends it with closeCode_.
int CWindowWnd::ShowModal() {
    if (!window_) return -1;
    platform::Window* owner = window_->owner();
    if (owner) owner->setEnabled(false);
    platform::ModalLoop loop;
    modal_ = &loop;
    window_->show(true);
    auto alive = alive_;
    int code = loop.run();
    // The object may be gone when run returns, so modal_ is cleared only if it survived and still
    // points at this loop.
    if (*alive && modal_ == &loop) modal_ = nullptr;
    if (owner) owner->setEnabled(true);
    return code;
}

void CWindowWnd::CenterWindow() {
    if (!window_) return;
    platform::Rect rc = window_->bounds();
    platform::Rect work = platform::workArea(window_.get());
    platform::Window* owner = window_->owner();
    platform::Rect over = work;
    if (owner && owner->sizeState() != platform::SizeState::Minimized) over = owner->bounds();
    int width = rc.width(), height = rc.height();
    // Centred on the owner's bounds, or the work area without a usable owner. Example: over 0..800
    // and width 300 give x = 400 - 150 = 250. Each axis is then clamped once, against the left or
    // top edge first, otherwise against the right or bottom edge.
    int x = (over.left + over.right) / 2 - width / 2;
    int y = (over.top + over.bottom) / 2 - height / 2;
    if (x < work.left) {
        x = work.left;
    } else if (x + width > work.right) {
        x = work.right - width;
    }
    if (y < work.top) {
        y = work.top;
    } else if (y + height > work.bottom) {
        y = work.bottom - height;
    }
    window_->setBounds({x, y, x + width, y + height});
}

bool CWindowWnd::SetIcon(const std::wstring& pngSkinFile) { return SetIcons({pngSkinFile}); }

// Each file is decoded from memory; empty or undecodable files are skipped. This function releases
// its own reference to each surface after handing them to setIcons.
bool CWindowWnd::SetIcons(const std::vector<std::wstring>& pngSkinFiles) {
    if (!window_) return false;
    std::vector<cairo_surface_t*> images;
    for (const std::wstring& file : pngSkinFiles) {
        std::vector<uint8_t> bytes = CPaintManagerUI::LoadFileData(file);
        if (bytes.empty()) continue;
        PngReader reader{&bytes};
        cairo_surface_t* image = cairo_image_surface_create_from_png_stream(readPng, &reader);
        if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
            images.push_back(image);
        } else {
            // On failure cairo returns an error surface rather than null, and it still has to be
            // destroyed.
            cairo_surface_destroy(image);
        }
    }
    if (images.empty()) return false;
    window_->setIcons(images);
    for (cairo_surface_t* image : images) cairo_surface_destroy(image);
    return true;
}

const std::vector<std::wstring>& CWindowWnd::SkinIconFiles() {
    static const std::vector<std::wstring> files{L"icon_16.png", L"icon_32.png", L"icon_48.png", L"icon_128.png",
                                                 L"icon_256.png"};
    return files;
}

void CWindowWnd::ResizeClient(int cx, int cy) {
    if (!window_) return;
    platform::Rect b = window_->bounds();
    // Only the right and bottom edges move; the top-left corner stays put.
    window_->setBounds({b.left, b.top, b.left + cx, b.top + cy});
}

// Runs dispatch synchronously on the caller's stack, stamped with the current tick count; 0
// without a window. An unhandled Close sent this way destroys the window just as a posted one
// does.
intptr_t CWindowWnd::SendMessage(platform::Message message, intptr_t wParam, intptr_t lParam) {
    if (!window_) return 0;
    platform::WindowEvent event;
    event.message = message;
    event.wParam = wParam;
    event.lParam = lParam;
    event.time = platform::tickCount();
    bool handled = false;
    intptr_t result = 0;
    dispatch(event, handled, result);
    return result;
}

void CWindowWnd::PostMessage(platform::Message message, intptr_t wParam, intptr_t lParam) {
    if (window_) window_->postMessage(message, wParam, lParam);
}

intptr_t CWindowWnd::HandleMessage(const platform::WindowEvent&, bool& handled) {
    handled = false;
    return 0;
}

void CWindowWnd::OnFinalMessage(platform::Window*) {}

platform::HitArea CWindowWnd::OnHitTest(platform::Point) { return platform::HitArea::Client; }

bool CWindowWnd::dispatch(const platform::WindowEvent& event, bool& handled, intptr_t& result) {
    auto alive = alive_;
    // The close code is recorded before the handler runs, so GetCloseCode and the modal loop see
    // it even when the handler deals with the close itself.
    if (event.message == platform::Message::Close) closeCode_ = int(event.wParam);
    result = HandleMessage(event, handled);
    // The handler may have deleted this object, so no member is read once the flag is false.
    if (!*alive) return false;
    if (!handled && event.message == platform::Message::Close && window_) {
        // The default closing: the window goes, and with it (in OnFinalMessage) perhaps this object.
        handled = true;
        window_->destroy();
        // The destroy may have deleted the object, so the result reports whether it still exists.
        return *alive;
    }
    return true;
}

bool CWindowWnd::onMessage(platform::Window& window, const platform::WindowEvent& event) {
    // When the paint manager consumes an input message, the window's handler never sees it.
    if (isInput(event.message) && CPaintManagerUI::TranslateMessage(&window, event)) return true;
    bool handled = false;
    intptr_t result = 0;
    dispatch(event, handled, result);
    return handled;
}

platform::HitArea CWindowWnd::hitTest(platform::Window&, platform::Point clientPoint) { return OnHitTest(clientPoint); }

void CWindowWnd::onFinalMessage(platform::Window& window) {
    // The platform window object goes last, after the handler; this object may delete itself meanwhile.
    std::unique_ptr<platform::Window> gone = std::move(window_);
    // The modal loop ends before OnFinalMessage so ShowModal can return the code even if the
    // object deletes itself; clearing modal_ leaves ShowModal nothing to clear.
    if (modal_) {
        modal_->end(closeCode_);
        modal_ = nullptr;
    }
    OnFinalMessage(&window);
}

}  // namespace SkinUI
