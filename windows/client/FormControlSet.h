#pragma once
// The network client's set-point dialog: "Установить" builds one insert of only the changed
// items into control_vector and leaves it in SetPointSql; the main window runs it.
#include <QPointer>

#include <string>
#include <vector>

#include "windows/FormControlSetBase.h"
#include "windows/client/SetPointWriter.h"

namespace vk::client {

class TFormControlSet : public vk::windows::TFormControlSetBase {
public:
    explicit TFormControlSet(QWidget* owner);

    // The statement built by ButSetClick; empty when nothing changed or after a failure.
    std::string SetPointSql;
    // The changed columns and values the statement writes, in its order.
    std::vector<TSetPointItem> SetPointItems;

    void FormShow();
    // Builds SetPointSql from the touched mode groups and the modified edits. The statement
    // holds only column names of the fixed list and numbers formatted here with '.'. An edit
    // that is not a finite number is named in one message and keeps the dialog open with
    // everything typed; SetPointSql stays empty.
    void ButSetClick() override;
};

extern QPointer<TFormControlSet> FormControlSet;

}  // namespace vk::client
