#pragma once

#include <QProgressBar>
#include <QString>

namespace r462xe {

// The progress bar with the control's text, word for word: a format text would take "%v", "%m"
// and "%p" in it for numbers.
class TextProgressBar : public QProgressBar {
  public:
    using QProgressBar::QProgressBar;
    QString text() const override { return text_; }
    void set_text(const QString& text) {
        if (text == text_) return;
        text_ = text;
        setTextVisible(!text_.isEmpty());
        update();
    }

  private:
    QString text_;
};

}  // namespace r462xe
