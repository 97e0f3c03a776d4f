// The message boxes on Win32: task dialogs with their details on demand, a folder in the details
// opened as a link, and an answer of their own for unattended runs.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/platform.h"

namespace r462xe {

class Win32MessageBoxes : public MessageBoxes {
  public:
    using Observer = std::function<void(const std::string& text, const std::string& title,
                                        const std::string& details)>;

    void show(const std::string& text, const std::string& title, MsgIcon icon,
              const std::string& details) override;
    // The window the boxes are modal to.
    void set_parent(HWND parent) { parent_ = parent; }
    // Press OK by itself this long after a box appears (unattended runs).
    void set_auto_answer(double seconds) { auto_answer_seconds_ = seconds; }
    // Told about every box as it appears.
    void set_observer(Observer observer) { observer_ = std::move(observer); }
    // Boxes on screen now (a box can open while another one waits for its OK).
    int showing() const { return showing_count_; }

  private:
    static HRESULT CALLBACK on_notification(HWND box, UINT notification, WPARAM wparam,
                                            LPARAM lparam, LONG_PTR self) noexcept;

    HWND parent_ = nullptr;
    std::optional<double> auto_answer_seconds_;
    Observer observer_;
    int showing_count_ = 0;
    // The boxes on screen now, the last one on top (a box can open while another one waits for
    // its OK); a new box is modal to the top one.
    std::vector<HWND> showing_;
    // The folders the boxes now shown have made links, the only addresses a click opens.
    std::vector<std::wstring> linked_folders_;
};

}  // namespace r462xe
