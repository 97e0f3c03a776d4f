// The message boxes on Qt: their details on demand, and an answer of their own for unattended runs.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "ui/platform.h"

namespace r462xe {

class QtMessageBoxes : public MessageBoxes {
  public:
    using Observer = std::function<void(const std::string& text, const std::string& title,
                                        const std::string& details)>;

    void show(const std::string& text, const std::string& title, MsgIcon icon,
              const std::string& details) override;
    void set_parent(QWidget* parent) { parent_ = parent; }
    // Press OK by itself this long after a box appears (unattended runs).
    void set_auto_answer(double seconds) { auto_answer_seconds_ = seconds; }
    // Told about every box as it appears.
    void set_observer(Observer observer) { observer_ = std::move(observer); }
    // Boxes on screen now (a box can open while another one waits for its OK).
    int showing() const { return showing_; }

  private:
    QPointer<QWidget> parent_;
    std::optional<double> auto_answer_seconds_;
    Observer observer_;
    int showing_ = 0;
};

}  // namespace r462xe
