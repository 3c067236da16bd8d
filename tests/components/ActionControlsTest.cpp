// The action-bound label, panel and picture click as every control does: on the release inside,
// running the window's OnClick when it hooks one, else the action; their mouse events still
// reach the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <functional>
#include <string>

#include "support/GuiEnvironment.h"
#include "components/ActionImage.h"
#include "components/ActionLabel.h"
#include "components/ActionPanel.h"
#include "platform/ui/Form.h"

namespace {

void Send(QWidget* w, QEvent::Type type, Qt::MouseButtons held, QPoint at) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

template <class C>
void ClicksRunTheAction(const char* what) {
    SCOPED_TRACE(what);
    TForm form;
    TAction action(&form);
    int runs = 0, ups = 0, hooked = 0;
    action.OnExecute = [&] { ++runs; };
    auto* c = new C(form.Client());
    c->SetAction(&action);
    c->SetBounds(0, 0, 60, 30);
    c->OnMouseUp = [&](TMouseButton, TShiftState, int, int) { ++ups; };
    form.Show();

    Send(c, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(runs, 0);  // not on the press
    Send(c, QEvent::MouseButtonRelease, Qt::NoButton, QPoint(6, 6));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ups, 1);

    Send(c, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
    Send(c, QEvent::MouseButtonRelease, Qt::NoButton, QPoint(100, 6));  // released outside
    EXPECT_EQ(runs, 1);

    c->OnClick = [&] { ++hooked; };
    Send(c, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
    Send(c, QEvent::MouseButtonRelease, Qt::NoButton, QPoint(5, 5));
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(runs, 1);
}

}  // namespace

TEST(ActionControls, ClickOnReleaseRunsTheActionOrTheHook) {
    ClicksRunTheAction<TActionLabel>("label");
    ClicksRunTheAction<TActionPanel>("panel");
    ClicksRunTheAction<TActionImage>("picture");
}
