/*
 * Routes every message box, modal dialog, window show, desktop open and program end through one
 * place, so tests and unattended runs can answer them instead of a user. A static State holds
 * queued answers, handlers and records of what was shown or opened; the testing functions fill it.
 * The retainer and the error-log hook live outside State. MsgBox takes its answer from the first
 * source present: the retainer, a queued answer, the box handler, the default when active, or else
 * a real QMessageBox.
 */
#include "seams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <cstdlib>

namespace kv::ui {

namespace {
struct State {
    std::deque<int> answers;
    std::function<int(const ShownBox&)> boxHandler;
    std::function<int(QDialog&)> dialogHandler;
    std::function<void(QWidget&)> windowHandler;
    std::function<void(const ShownBox&)> boxObserver;
    std::function<void(int)> endHandler;
    std::function<bool(const QString&)> openHandler;
    std::vector<QString> opened;
    std::vector<ShownBox> shown;
    bool active = false;
};
// The keeper of an unattended run (outside State: a test's Reset does not
// end the run).
std::function<int(const ShownBox&)>& retenedor() {
    static std::function<int(const ShownBox&)> r;
    return r;
}
State& st() {
    static State s;
    return s;
}

// The error log's hook outlives the tests' resets: it is the program's.
std::function<void(const ShownBox&)>& errorLog() {
    static std::function<void(const ShownBox&)> log;
    return log;
}
// The number of UnloggedBoxes guards alive; while it is above zero no box reaches the error log.
int gUnloggedBoxes = 0;

// Whether a box tells of something that went wrong: all but the questions.
bool toldAsError(int style) {
    // The low three bits of style pick the button set. Only Yes/No and Yes/No/Cancel count as
    // questions, so a plain OK box or an OK/Cancel box is logged.
    const int buttons = style & 7;
    return buttons != vbYesNo && buttons != vbYesNoCancel;
}

// The answer an active test run gets when nothing else answers: the first button realBox would
// show for that set, e.g. vbYes for vbYesNo and vbAbort for vbAbortRetryIgnore.
int defaultAnswer(int style) {
    switch (style & 7) {
    case vbOKCancel: return vbOK;
    case vbAbortRetryIgnore: return vbAbort;
    case vbYesNoCancel:
    case vbYesNo: return vbYes;
    case vbRetryCancel: return vbRetry;
    case vbAbortIgnore: return vbAbort;
    default: return vbOK;
    }
}

int realBox(const QString& prompt, int style, const QString& title) {
    QMessageBox box;
    box.setText(prompt);
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
    // Bits 0x70 pick the icon; any other value there shows none.
    switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B {
        const char* text;
        int answer;
        QMessageBox::ButtonRole role;
    };
    std::vector<B> buttons;
    switch (style & 7) {
    case vbOKCancel:
        buttons = {{"Aceptar", vbOK, QMessageBox::AcceptRole}, {"Cancelar", vbCancel, QMessageBox::RejectRole}};
        break;
    case vbAbortRetryIgnore:
        buttons = {{"&Anular", vbAbort, QMessageBox::RejectRole},
                   {"&Reintentar", vbRetry, QMessageBox::AcceptRole},
                   {"&Omitir", vbIgnore, QMessageBox::AcceptRole}};
        break;
    case vbYesNoCancel:
        buttons = {{"&Sí", vbYes, QMessageBox::YesRole},
                   {"&No", vbNo, QMessageBox::NoRole},
                   {"Cancelar", vbCancel, QMessageBox::RejectRole}};
        break;
    case vbYesNo: buttons = {{"&Sí", vbYes, QMessageBox::YesRole}, {"&No", vbNo, QMessageBox::NoRole}}; break;
    case vbRetryCancel:
        buttons = {{"&Reintentar", vbRetry, QMessageBox::AcceptRole}, {"Cancelar", vbCancel, QMessageBox::RejectRole}};
        break;
    case vbAbortIgnore:
        buttons = {{"&Anular", vbAbort, QMessageBox::RejectRole}, {"&Omitir", vbIgnore, QMessageBox::AcceptRole}};
        break;
    default: buttons = {{"Aceptar", vbOK, QMessageBox::AcceptRole}}; break;
    }
    std::vector<QPushButton*> made;
    for (const B& b : buttons) made.push_back(box.addButton(QString::fromUtf8(b.text), b.role));
    // The first button is the default, so pressing Enter gives the same answer defaultAnswer
    // returns.
    box.setDefaultButton(made.front());
    box.exec();
    for (size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i]) return buttons[i].answer;
    // Closed with Escape: Cancel when there is one, else the first answer.
    for (const B& b : buttons)
        if (b.answer == vbCancel) return vbCancel;
    return buttons.front().answer;
}
}  // namespace

int MsgBox(const QString& prompt, int style, const QString& title) {
    // The retainer replaces everything else: the box is not observed, not recorded in Shown and
    // not sent to the error log.
    if (retenedor()) {
        auto retener = retenedor();  // it may show nothing, nor end itself midway
        return retener(ShownBox{prompt, style, title, 0});
    }
    State& s = st();
    if (s.boxObserver) s.boxObserver({prompt, style, title, 0});
    int answer;
    if (!s.answers.empty()) {
        answer = s.answers.front();
        s.answers.pop_front();
    } else if (s.boxHandler) {
        auto handler = s.boxHandler;  // it may replace itself
        answer = handler(ShownBox{prompt, style, title, 0});
    } else if (s.active) {
        answer = defaultAnswer(style);
    } else {
        answer = realBox(prompt, style, title);
    }
    // Every box answered past the retainer is recorded with its answer, whichever source gave it.
    s.shown.push_back({prompt, style, title, answer});
    // Logged after answering so the log sees the answer; the hook is copied before the call.
    if (gUnloggedBoxes == 0 && toldAsError(style) && errorLog()) {
        auto log = errorLog();
        log(ShownBox{prompt, style, title, answer});
    }
    return answer;
}

int ExecDialog(QDialog& dialog) {
    if (retenedor()) {
        auto retener = retenedor();
        // The retainer only hears of a dialog, as an OK/Cancel box titled with the window title.
        // Its answer is ignored, and the dialog counts as cancelled.
        retener(ShownBox{dialog.windowTitle(), vbOKCancel, dialog.windowTitle(), 0});
        return QDialog::Rejected;
    }
    State& s = st();
    if (s.dialogHandler) return s.dialogHandler(dialog);
    // An active test run with no dialog handler never opens the dialog; it counts as cancelled.
    if (s.active) return QDialog::Rejected;
    return dialog.exec();
}

void ShowWindow(QWidget& window) {
    State& s = st();
    if (s.windowHandler) s.windowHandler(window);
    window.show();
}

bool OpenWithDesktop(const QString& pathOrUrl) {
    State& s = st();
    // In a test run nothing is opened: the path is recorded in Opened, and the open handler
    // decides the result, or true without one.
    if (s.active) {
        s.opened.push_back(pathOrUrl);
        return s.openHandler ? s.openHandler(pathOrUrl) : true;
    }
    QUrl url = QUrl(pathOrUrl);
    // A scheme of one letter or less (such as "c" from "C:/x.txt"), or a path that exists, is
    // opened as a local file.
    if (url.scheme().size() <= 1 || QFileInfo::exists(pathOrUrl)) url = QUrl::fromLocalFile(pathOrUrl);
    return QDesktopServices::openUrl(url);
}

void EndProgram(int code) {
    State& s = st();
    // With an end handler the process keeps running: the handler runs, then ProgramEnded unwinds
    // to the callers, and RunStep and IgnoreError rethrow it.
    if (s.endHandler) {
        s.endHandler(code);
        throw ProgramEnded{code};
    }
    // Without one, buffered C output is flushed and the process ends at once, since _Exit runs no
    // destructors or atexit handlers.
    std::fflush(nullptr);
    std::_Exit(code);
}

void SetUnattended(std::function<int(const ShownBox&)> responder, std::function<void(int)> alTerminar) {
    State& s = st();
    s.boxHandler = std::move(responder);
    // Unattended, every dialog is cancelled, boxes go to the responder, and the end of the program
    // goes to alTerminar.
    s.dialogHandler = [](QDialog&) { return int(QDialog::Rejected); };
    s.endHandler = std::move(alTerminar);
}

void SetRetenedor(std::function<int(const ShownBox&)> retener) { retenedor() = std::move(retener); }
void SetErrorLog(std::function<void(const ShownBox&)> log) { errorLog() = std::move(log); }
// Guards nest: each one adds one to the count and its destructor removes it.
UnloggedBoxes::UnloggedBoxes() { ++gUnloggedBoxes; }
UnloggedBoxes::~UnloggedBoxes() { --gUnloggedBoxes; }

namespace testing {
void QueueAnswer(int answer) { st().answers.push_back(answer); }
void SetBoxHandler(std::function<int(const ShownBox&)> handler) { st().boxHandler = std::move(handler); }
void SetDialogHandler(std::function<int(QDialog&)> handler) { st().dialogHandler = std::move(handler); }
void SetWindowHandler(std::function<void(QWidget&)> handler) { st().windowHandler = std::move(handler); }
void SetBoxObserver(std::function<void(const ShownBox&)> observer) { st().boxObserver = std::move(observer); }
void SetOpenHandler(std::function<bool(const QString&)> handler) { st().openHandler = std::move(handler); }
std::vector<QString>& Opened() { return st().opened; }
std::vector<ShownBox>& Shown() { return st().shown; }
void SetEndHandler(std::function<void(int)> handler) { st().endHandler = std::move(handler); }
// Reset keeps the active flag; the retainer and the error log are outside State, so they are kept
// too.
void Reset() {
    bool active = st().active;
    st() = State();
    st().active = active;
}
bool Active() { return st().active; }
void SetActive(bool active) { st().active = active; }
}  // namespace testing

}  // namespace kv::ui
