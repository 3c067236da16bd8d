#pragma once
// The console's set-point dialog "Корректировка заданий": the operators' dialog (panels, mode
// boxes, edits) whose "Установить" writes a control-log line of what the operator changed; the
// main window then applies the modes and all twelve values to the running dosing itself.
#include <QPointer>

#include <functional>
#include <string>

#include "windows/FormControlSetBase.h"

namespace vk::console {

class TFormControlSet : public vk::windows::TFormControlSetBase {
public:
    explicit TFormControlSet(QWidget* owner);

    // Where the log line goes (the main window's AddLogLine).
    std::function<void(const std::string&)> LogLine;

    // Parses the edits; a value that is not a finite number shows the error and keeps the
    // dialog open with nothing logged or applied. Otherwise logs "Новое задание от оператора
    // => " + the changes, when there are any, and the dialog closes with OK.
    void ButSetClick() override;

    // The list of changes: each modified edit as "TRRS1 = 12,5" (text as typed) in the form's
    // order, then per section the touched mode groups; "" when nothing changed.
    std::string ChangeList() const;
    // The mode a touched group's line reports: the box checked now, "ОТКЛЮЧЕНО" when none is
    // (its doser is then switched off).
    std::string ModeTextOf(int group) const;
};

extern QPointer<TFormControlSet> FormControlSet;

}  // namespace vk::console
