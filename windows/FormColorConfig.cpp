/*
 * Holds two dialogs. The colour dialog shows six component groups, each with an active-mode and an
 * off-mode swatch whose brush colour is the setting. FormShow loads the swatches from AppConfig, a
 * click (or Space/Enter on a focused swatch) opens the colour picker, and Apply writes all twelve
 * colours back, saves them through the settings callback and asks the mimic to recolour. Its lower
 * buttons switch the global edit mode for every open window. The about box fades in on a 100 ms
 * timer where the platform blends window opacity, and appears at once elsewhere.
 */
#include "windows/FormColorConfig.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "foundation/Config.h"
#include "foundation/Eventlog.h"
#include "windows/EditorDialogs.h"
#include "windows/FormMnemo.h"
#include "windows/OperatorForms.h"
#include "windows/EditModeWindows.h"

namespace vk::windows {

namespace {

// The height is fixed at 40 with word wrap, so a caption too long for width w breaks into a second
// line.
TLabel* Heading(QWidget* parent, const char* text, int x, int y, int w) {
    auto* l = new TLabel(parent);
    l->SetAutoSize(false);
    l->SetWordWrap(true);
    l->SetAlignment(taCenter);
    l->SetCaption(text);
    l->SetBounds(x, y, w, 40);
    return l;
}

// Edit mode on or off: every open window hooks or unhooks its elements and reloads their looks.
void SwitchEditMode(bool on) {
    EditMode = on;
    RewireEditMode();
}

}  // namespace

// The settings callback is only called on Apply and may return null, in which case nothing is
// written to disk.
TFormColorConfig::TFormColorConfig(QWidget* owner, std::function<vk::TIniFile*()> settings)
    : TForm(owner), settings_(std::move(settings)) {
    SetName("FormColorConfig");
    SetCaption("Настройки оформления");
    SetBorderStyle(bsDialog);
    SetBorderIcons(0);
    SetPosition(poScreenCenter);
    SetFontColor(vk::clNavy);
    SetClientSize(470, 420);

    Heading(Client(), "Группа компонентов", 10, 8, 170);
    Heading(Client(), "Цвет в активном режиме", 190, 8, 130);
    Heading(Client(), "Цвет в режиме выключено", 330, 8, 130);
    // Row i edits group i of AppConfig.OnColors and OffColors.
    const char* names[6] = {"Пульпа", "Собиратель", "Вспениватель", "Концентрат", "Флотоотходы", "Флокулянт"};
    for (int i = 0; i < 6; ++i) {
        // Rows are 36 pixels apart from 54, so the sixth row spans 234 to 264, just above the
        // buttons at 276.
        const int y = 54 + i * 36;
        auto* panel = new TPanel(Client());
        panel->SetName("PanelRow" + std::to_string(i + 1));
        panel->SetCaption(names[i]);
        panel->SetBounds(10, y, 170, 30);
        for (int set = 0; set < 2; ++set) {
            auto* f = new TOutField(Client());
            f->SetName(std::string("OutField") + (set == 0 ? "On" : "Off") + std::to_string(i + 1));
            f->SetOutFormat(" ");
            // The columns line up under the headings at 190 and 330.
            f->SetBounds(set == 0 ? 210 : 350, y, 90, 30);
            f->setCursor(Qt::PointingHandCursor);
            f->SetHint("Выбрать другой цвет...");
            f->OnClick = [this, f] { OnColorConfigClick(f); };
            // The keyboard reaches the swatch with Tab; Space or Enter picks its colour, so while
            // it holds the focus no button looks like Enter's.
            f->setFocusPolicy(Qt::StrongFocus);
            vk::ui::SetTakesEnter(f);
            // Routes the swatch's focus and key events to eventFilter for the focus ring and the
            // Space/Enter pick.
            f->installEventFilter(this);
            (set == 0 ? OutFieldOn : OutFieldOff)[i] = f;
        }
    }
    // The focused swatch's mark: a ring in the highlight colour around it, under the swatch.
    FocusMark = new QFrame(Client());
    FocusMark->setObjectName(QStringLiteral("FocusMark"));
    // The frame paints its palette's Window colour, here the highlight. It is 3 pixels larger on
    // each side and stacked under the swatch, so only a 3-pixel rim shows.
    FocusMark->setAutoFillBackground(true);
    QPalette mark = FocusMark->palette();
    mark.setColor(QPalette::Window, mark.color(QPalette::Highlight));
    FocusMark->setPalette(mark);
    FocusMark->hide();
    ButApplyNewColors = new TButton(Client());
    ButApplyNewColors->SetCaption("Принять изменения");
    ButApplyNewColors->SetBounds(40, 276, 180, 30);
    ButApplyNewColors->OnClick = [this] { ButApplyNewColorsClick(); };
    BitBtn1 = new TBitBtn(Client());
    BitBtn1->SetKind(bkCancel);
    BitBtn1->SetCaption("Закрыть");
    BitBtn1->SetBounds(250, 276, 180, 30);

    auto* group = new TGroupBox(Client());
    group->SetCaption("Режим интерактивной настройки других компонентов");
    group->SetBounds(10, 318, 450, 90);
    ButColorConfigOn = new TButton(group);
    ButColorConfigOn->SetCaption("Включить");
    ButColorConfigOn->SetBounds(30, 36, 180, 30);
    ButColorConfigOn->SetDefault(true);
    ButColorConfigOn->OnClick = [this] { ButColorConfigOnClick(); };
    ButColorConfigOff = new TButton(group);
    ButColorConfigOff->SetCaption("Выключить");
    ButColorConfigOff->SetBounds(240, 36, 180, 30);
    ButColorConfigOff->SetCancel(true);
    ButColorConfigOff->OnClick = [this] { ButColorConfigOffClick(); };

    // The dialog opens with the focus on "Принять изменения" (drawn as the default), not on the
    // first swatch: Enter at opening applies the colours rather than opening the colour dialog.
    ButApplyNewColors->setFocus();
    OnShow = [this] { FormShow(); };
}

// The swatches are reloaded on each showing, which discards picks that were never applied.
void TFormColorConfig::FormShow() {
    for (int i = 0; i < 6; ++i) {
        vk::TBrush on, off;
        on.SetColor(AppConfig.OnColors[i]);
        off.SetColor(AppConfig.OffColors[i]);
        OutFieldOn[i]->SetBrush(&on);
        OutFieldOff[i]->SetBrush(&off);
    }
}

bool TFormColorConfig::eventFilter(QObject* watched, QEvent* e) {
    auto* swatch = dynamic_cast<TOutField*>(watched);
    // Only swatches are handled here; every other watched object goes straight to the base filter.
    if (swatch == nullptr) return TForm::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::FocusIn:
        FocusMark->setGeometry(swatch->geometry().adjusted(-3, -3, 3, 3));
        FocusMark->stackUnder(swatch);
        FocusMark->show();
        MarkDefaultButton();
        break;
    case QEvent::FocusOut:
        FocusMark->hide();
        MarkDefaultButton();
        break;
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(e);
        const bool pick = k->key() == Qt::Key_Space || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Keypad Enter carries KeypadModifier, which is masked out, while Shift or Ctrl with the
        // key does not pick. Returning true consumes the key so it reaches no button.
        if (pick && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            OnColorConfigClick(swatch);
            return true;
        }
        break;
    }
    default: break;
    }
    return TForm::eventFilter(watched, e);
}

void TFormColorConfig::OnColorConfigClick(TOutField* swatch) {
    TColor c = swatch->Brush()->Color();
    // The swatch's colour is both the picker's start and its result; a cancelled pick leaves the
    // swatch unchanged.
    if (!PickColor(c, c)) return;
    vk::TBrush b;
    // The swatch's brush is copied so that only its colour changes.
    b.Assign(*swatch->Brush());
    b.SetColor(c);
    swatch->SetBrush(&b);
}

void TFormColorConfig::ButApplyNewColorsClick() {
    for (int i = 0; i < 6; ++i) {
        // AppConfig changes even when no file is written or the save fails, so the new colours
        // hold for this run either way.
        AppConfig.OnColors[i] = OutFieldOn[i]->Brush()->Color();
        AppConfig.OffColors[i] = OutFieldOff[i]->Brush()->Color();
    }
    vk::TIniFile* ini = settings_ ? settings_() : nullptr;
    if (ini != nullptr && !AppConfig.SaveToIni(ini))
        EventPost("Не удалось записать настройки оформления в " + ini->FileName(), 0);
    // The mimic is recoloured only when it exists.
    if (FormMnemo != nullptr) FormMnemo->UpdateSectionColors(true);
}

void TFormColorConfig::ButColorConfigOnClick() { SwitchEditMode(true); }
void TFormColorConfig::ButColorConfigOffClick() { SwitchEditMode(false); }

// --- about box -----------------------------------------------------------------------------------------

TFormAbout::TFormAbout(QWidget* owner) : TForm(owner) {
    SetName("FormAbout");
    SetCaption("О программе Velskar");
    SetBorderStyle(bsDialog);
    SetColor(vk::clTeal);
    SetClientSize(520, 330);

    // The shadow is created first, so it lies under the title, and it is offset 3 pixels right and
    // down (13,17 against 10,14).
    LabelShadow = new TLabel(Client());
    LabelTitle = new TLabel(Client());
    for (auto* l : {LabelShadow, LabelTitle}) {
        l->SetAutoSize(false);
        l->SetAlignment(taCenter);
        l->SetFont("Times New Roman", -37, true);
        l->SetCaption("SENKAR-Velskar");
    }
    LabelShadow->SetFontColor(vk::clBlack);
    LabelShadow->SetBounds(13, 17, 500, 50);
    LabelTitle->SetFontColor(vk::clAqua);
    LabelTitle->SetBounds(10, 14, 500, 50);

    Memo1 = new TLabel(Client());
    Memo1->SetAutoSize(false);
    Memo1->SetWordWrap(true);
    Memo1->SetAlignment(taCenter);
    Memo1->SetFont("Times New Roman", -21, false);
    Memo1->SetFontColor(vk::clWhite);
    Memo1->SetCaption(
        "Система дозирования флотореагентов\nдвух секций флотации\n\nВерсия  Q409.01.21K от 28.07.2008");
    Memo1->SetBounds(10, 80, 500, 180);

    BitBtn1 = new TBitBtn(Client());
    BitBtn1->SetKind(bkOK);
    BitBtn1->SetCaption("Закрыть");
    BitBtn1->SetDefault(true);
    BitBtn1->SetCancel(true);
    BitBtn1->SetModalResult(mrOk);
    BitBtn1->SetBounds(200, 284, 120, 32);

    // The timer is started only by FormShow, and only when fading.
    TimerShow = new TTimer(this, 100, false);
    TimerShow->OnTimer = [this] { TimerShowTimer(); };

    // Centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centring uses the full screen geometry of the primary screen.
        const QRect r = screen->geometry();
        SetLeft((r.width() - Width()) / 2);
        SetTop((r.height() - Height()) / 2);
    }
    // The fade needs a window system that blends window opacity.
    const QString platform = QGuiApplication::platformName();
    // Fading is off on the offscreen, minimal and VNC platforms, where the box is shown fully
    // opaque at once.
    UseFade = platform != QLatin1String("offscreen") && platform != QLatin1String("minimal") &&
              platform != QLatin1String("vnc");
    OnShow = [this] { FormShow(); };
}

void TFormAbout::FormShow() {
    if (UseFade) {
        Alpha = 0;
        // The window starts fully transparent and the timer raises it.
        setWindowOpacity(0.0);
        TimerShow->SetEnabled(true);
    } else {
        setWindowOpacity(1.0);
        update();
    }
}

void TFormAbout::TimerShowTimer() {
    // Alpha goes 0, 20, … 240 on 12 ticks, and the 13th sets 255 and stops the timer, about 1.3 s
    // at 100 ms. Stepping only while Alpha is below 236 keeps it from passing 255.
    if (Alpha < 236) {
        Alpha += 20;
    } else {
        Alpha = 255;
        TimerShow->SetEnabled(false);
    }
    setWindowOpacity(Alpha / 255.0);
}

}  // namespace vk::windows
