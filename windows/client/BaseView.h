#pragma once
// TFormBaseView: the stored minute records of puf_data between two moments the operator picks
// (date and time each), in a read-only grid with the moment column frozen: section 1's columns
// on cream, section 2's on money green, the mode flags as check boxes. A load failure raises
// its error to the default error box.
//
// The read runs on the window's database reader (a worker with a connection of its own, opened
// with the main connection's parameters); the grid is filled when the rows come back to the
// window thread, so a silent server never holds the window. A load asked for while one runs
// (Loading) is kept and runs when it ends. Cost: one range read over the RecMoment index; 37
// cells per minute record (a day is 1440 rows).
#include <string>

#include "platform/core/DbReader.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Form.h"
#include "windows/DbConnection.h"

namespace vk::client {

using vk::windows::TDbConnection;

extern const char* const BaseRangeSql;

class TFormBaseView : public TForm {
public:
    TFormBaseView(QWidget* owner, TDbConnection* connection);

    TPanel* PanelTop = nullptr;
    TDateTimePicker* DateTimePicker1 = nullptr;  // from: date
    TDateTimePicker* DateTimePicker2 = nullptr;  // from: time (00:00:00)
    TDateTimePicker* DateTimePicker3 = nullptr;  // to: date
    TDateTimePicker* DateTimePicker4 = nullptr;  // to: time (23:59:59)
    TButton* ButLoad = nullptr;
    TPageControl* PageControl1 = nullptr;
    // Row headings: the moments (frozen); column headings: PLF1 ... ZRFL2; cells read-only.
    TStringGrid* DBGridEh1 = nullptr;

    void FormCreate();
    void ButLoadClick();
    bool Loading() const { return reader_.Busy(); }

private:
    void ShowRows(const vk::TSqlResult& r);
    TDbConnection* connection_;
    bool loadPending_ = false;
    vk::TDbReader reader_;
};

}  // namespace vk::client
