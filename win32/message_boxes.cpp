#include "win32/message_boxes.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "front_end/nesting.h"
#include "system/windows/wide_text.h"
#include "win32/folder_links.h"

namespace r462xe {

namespace {

// The timer of a box that answers itself, on the box's own window.
constexpr UINT_PTR kAutoAnswerId = 1;

// The toggle under which a message box keeps its details until the user asks for them.
constexpr const wchar_t* kShowDetails = L"Show Details...";
constexpr const wchar_t* kHideDetails = L"Hide Details...";
// A box with details is this wide (in dialog units), so that a detail's line reads as one line.
constexpr UINT kDetailsBoxWidth = 300;

PCWSTR task_dialog_icon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Critical:
            return TD_ERROR_ICON;
        case MsgIcon::Exclamation:
            return TD_WARNING_ICON;
        case MsgIcon::Information:
            return TD_INFORMATION_ICON;
    }
    return nullptr;
}

UINT message_box_icon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Critical:
            return MB_ICONERROR;
        case MsgIcon::Exclamation:
            return MB_ICONWARNING;
        case MsgIcon::Information:
            return MB_ICONINFORMATION;
    }
    return 0;
}

// Escape answers a box as its OK does. (The flag that allows cancelling a box does the same on
// Windows; Wine closes a box without a Cancel button only from its title bar.)
LRESULT CALLBACK escape_presses_ok(HWND box, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                   DWORD_PTR) noexcept {
    if (message == WM_COMMAND && LOWORD(wparam) == IDCANCEL && lparam == 0) {
        SendMessageW(box, TDM_CLICK_BUTTON, IDOK, 0);
        return 0;
    }
    return DefSubclassProc(box, message, wparam, lparam);
}

// An unattended box presses its own OK when its time has come.
void CALLBACK press_ok(HWND box, UINT, UINT_PTR id, DWORD) noexcept {
    KillTimer(box, id);
    SendMessageW(box, TDM_CLICK_BUTTON, IDOK, 0);
}

bool is_folder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The details end each line with "\n"; the last one needs no empty line after it.
std::wstring details_text(const std::string& details) {
    std::wstring text = wide(details);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    return text;
}

}  // namespace

void Win32MessageBoxes::show(const std::string& text, const std::string& title, MsgIcon icon,
                             const std::string& details) {
    const std::wstring wide_text = wide(text);
    const std::wstring wide_title = wide(title);
    // A folder on a line of its own opens from the box, as a link.
    std::vector<std::wstring> linked;
    const std::wstring wide_details = with_folder_links(details_text(details), &is_folder, linked);
    const HWND owner = showing_.empty() ? parent_ : showing_.back();

    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    // Escape and the close button answer the box as OK does.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = wide_title.c_str();
    config.pszMainIcon = task_dialog_icon(icon);
    config.pszContent = wide_text.c_str();
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    if (!wide_details.empty()) {
        config.pszExpandedInformation = wide_details.c_str();
        config.pszCollapsedControlText = kShowDetails;
        config.pszExpandedControlText = kHideDetails;
        config.cxWidth = kDetailsBoxWidth;
        if (!linked.empty()) config.dwFlags |= TDF_ENABLE_HYPERLINKS;
    }
    config.pfCallback = &Win32MessageBoxes::on_notification;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(this);
    const Nesting showing(showing_count_);
    // The folders this box may open; a box shown from inside it adds its own for its time.
    const std::size_t linked_before = linked_folders_.size();
    linked_folders_.insert(linked_folders_.end(), linked.begin(), linked.end());
    if (observer_) observer_(text, title, details);
    // The box's own loop dispatches the window's events while it waits for its OK.
    const bool shown = SUCCEEDED(TaskDialogIndirect(&config, nullptr, nullptr, nullptr));
    linked_folders_.resize(linked_before);
    if (shown) return;
    // Without the task dialog (the common controls 6 not loaded) the plain box says the same.
    std::wstring plain = wide_text;
    if (!wide_details.empty()) plain += L"\n\n" + details_text(details);
    MessageBoxW(owner, plain.c_str(), wide_title.c_str(), MB_OK | message_box_icon(icon));
}

HRESULT CALLBACK Win32MessageBoxes::on_notification(HWND box, UINT notification, WPARAM,
                                                    LPARAM lparam, LONG_PTR self) noexcept {
    auto& boxes = *reinterpret_cast<Win32MessageBoxes*>(self);
    if (notification == TDN_HYPERLINK_CLICKED) {
        const auto* address = reinterpret_cast<const wchar_t*>(lparam);
        if (may_open(address, boxes.linked_folders_)) open_folder(address);
    }
    if (notification == TDN_CREATED) {
        boxes.showing_.push_back(box);
        SetWindowSubclass(box, &escape_presses_ok, 0, 0);
        if (boxes.auto_answer_seconds_) {
            const auto milliseconds =
                static_cast<UINT>(std::lround(std::max(0.0, *boxes.auto_answer_seconds_) * 1000.0));
            SetTimer(box, kAutoAnswerId, milliseconds, &press_ok);
        }
    }
    if (notification == TDN_DESTROYED) {
        RemoveWindowSubclass(box, &escape_presses_ok, 0);
        if (!boxes.showing_.empty()) boxes.showing_.pop_back();
    }
    return S_OK;
}

}  // namespace r462xe
