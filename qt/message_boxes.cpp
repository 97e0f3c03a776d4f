#include "qt/message_boxes.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cmath>

#include "front_end/nesting.h"
#include "qt/text.h"

namespace r462xe {

namespace {

QMessageBox::Icon to_icon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Critical:
            return QMessageBox::Critical;
        case MsgIcon::Exclamation:
            return QMessageBox::Warning;
        case MsgIcon::Information:
            return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void QtMessageBoxes::show(const std::string& text, const std::string& title, MsgIcon icon,
                          const std::string& details) {
    QMessageBox box(to_icon(icon), from_bytes(title), from_bytes(text), QMessageBox::Ok, parent_);
    // Shown on demand ("Show Details..."), so that the box reads as before.
    if (!details.empty()) box.setDetailedText(from_bytes(details));
    // Enter presses OK, also after "Show Details..." took the focus: that button toggles the
    // details on a click or Space only.
    box.setDefaultButton(QMessageBox::Ok);
    for (QPushButton* button : box.findChildren<QPushButton*>())
        if (button != box.button(QMessageBox::Ok)) button->setAutoDefault(false);
    const Nesting on_screen(showing_);
    if (observer_) observer_(text, title, details);
    if (auto_answer_seconds_) {
        QTimer::singleShot(static_cast<int>(std::lround(*auto_answer_seconds_ * 1000.0)), &box,
                           [&box] { box.button(QMessageBox::Ok)->click(); });
    }
    // Over the window once the window system has placed it; before that (a box of the start-up,
    // the window only just shown), in the middle of the screen rather than in its corner.
    if (!parent_ || !parent_->isActiveWindow()) {
        const QScreen* screen = parent_ ? parent_->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            box.adjustSize();
            box.move(screen->availableGeometry().center() - box.rect().center());
        }
    }
    // exec dispatches the window's events while the box waits for its OK.
    box.exec();
}

}  // namespace r462xe
