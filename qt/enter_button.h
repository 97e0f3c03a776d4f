#pragma once

#include <QKeyEvent>
#include <QPushButton>

namespace r462xe {

// A button that Enter presses as Space does, when it has the focus: the convention on Windows,
// where a technician's hands learned it.
class EnterButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

}  // namespace r462xe
