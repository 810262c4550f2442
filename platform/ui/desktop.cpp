/*
 * Puts the module's dialogs, clipboard access, document opening and modal loops behind one
 * replaceable object, with a Qt version as the default. The free functions and the dialog
 * components fill a request, hand it to CurrentDesktop() and copy the answer back. A cancelled
 * dialog leaves the caller's values as they were. The installed desktop and the printer choice are
 * process-wide state, so a change to either is seen by the next call that reads it.
 */
#include "ui/desktop.h"

#include "ui/dialogs.h"
#include "ui/form.h"

#include "rtl/errors.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QUrl>

namespace ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Supplies the window title for a request without a caption. Custom leaves the switch and takes
// the application's name, which is the title ShowMessage ends up with.
std::string typeCaption(MsgDlgType t)
{
    switch (t) {
    case MsgDlgType::Warning:
        return "Aviso";
    case MsgDlgType::Error:
        return "Erro";
    case MsgDlgType::Information:
        return "Informação";
    case MsgDlgType::Confirmation:
        return "Confirmação";
    case MsgDlgType::Custom:
        break;
    }
    return QCoreApplication::applicationName().toStdString();
}

// "Text files (*.txt)|*.txt|All|*.*" -> "Text files (*.txt);;All (*.*)"
QString qtFilter(const std::string& filter)
{
    // The text is read in pairs, so a last description without a pattern is dropped. Qt wants
    // blanks between patterns where the input has semicolons: "Images|*.png;*.jpg" becomes "Images
    // (*.png *.jpg)". A description that already holds exactly that bracketed text does not get it
    // twice.
    const QStringList parts = qs(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        const QString pattern = QString(parts[i + 1]).replace(';', ' ').trimmed();
        if (!desc.contains('(' + pattern + ')')) desc += " (" + pattern + ")";
        out << desc;
    }
    return out.join(";;");
}

class QtDesktop : public Desktop {
public:
    int Message(const MessageRequest& r) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(qs(r.caption.empty() ? typeCaption(r.type) : r.caption));
        box.setText(qs(r.text));
        switch (r.type) {
        case MsgDlgType::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgDlgType::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgDlgType::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MsgDlgType::Confirmation:
            box.setIcon(QMessageBox::Question);
            break;
        case MsgDlgType::Custom:
            box.setIcon(QMessageBox::NoIcon);
            break;
        }
        struct B {
            MsgDlgButtons flag;
            const char* text;
            QMessageBox::ButtonRole role;
            int result;
        };
        // The table order decides the order in which buttons are added and which one becomes the
        // default, whatever the order of the flags in the request.
        const B all[] = {
            {mbYes, "&Sim", QMessageBox::YesRole, mrYes},
            {mbNo, "&Não", QMessageBox::NoRole, mrNo},
            {mbOK, "OK", QMessageBox::AcceptRole, mrOk},
            {mbCancel, "Cancelar", QMessageBox::RejectRole, mrCancel},
            {mbAbort, "&Abortar", QMessageBox::RejectRole, mrAbort},
            {mbRetry, "&Repetir", QMessageBox::AcceptRole, mrRetry},
            {mbIgnore, "&Ignorar", QMessageBox::AcceptRole, mrIgnore},
        };
        std::vector<std::pair<QAbstractButton*, int>> map;
        // A request without button flags would give a box with nothing of ours to press, so it
        // falls back to OK.
        const MsgDlgButtons buttons = r.buttons ? r.buttons : mbOK;
        for (const B& b : all)
            if (buttons & b.flag) {
                QPushButton* pb = box.addButton(QString::fromUtf8(b.text), b.role);
                map.emplace_back(pb, b.result);
                // The first button added answers the Enter key. For mbYesNoCancel (1 + 2 + 8 = 11)
                // that is Yes, while Escape goes to Cancel; for mbYesNo (3) Escape goes to No.
                if (map.size() == 1) box.setDefaultButton(pb);
                if (b.flag == mbCancel || (b.flag == mbNo && !(buttons & mbCancel))) box.setEscapeButton(pb);
            }
        box.exec();
        for (auto& [btn, result] : map)
            if (box.clickedButton() == btn) return result;
        // Reached when none of the mapped buttons was clicked. The mildest answer on offer is
        // returned: Cancel first, then No, and OK when neither was shown.
        return (buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : mrOk;
    }

    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override
    {
        QInputDialog d(QApplication::activeWindow());
        d.setWindowTitle(qs(caption));
        d.setLabelText(qs(prompt));
        d.setTextValue(qs(value));
        d.setOkButtonText("OK");
        d.setCancelButtonText("Cancelar");
        // value is written only after acceptance, which lets InputBox and other callers rely on it
        // being unchanged after a cancel.
        if (d.exec() != QDialog::Accepted) return false;
        value = d.textValue().toStdString();
        return true;
    }

    bool FileDialog(FileRequest& r) override
    {
        QFileDialog d(QApplication::activeWindow(), qs(r.title));
        d.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        d.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!r.filter.empty()) d.setNameFilter(qtFilter(r.filter));
        if (!r.defaultExt.empty()) d.setDefaultSuffix(qs(r.defaultExt));
        if (!r.initialDir.empty()) d.setDirectory(qs(r.initialDir));
        if (!r.fileName.empty()) d.selectFile(qs(r.fileName));
        // The Qt option is the negative of the request's flag, hence the inversion:
        // overwritePrompt true must leave DontConfirmOverwrite off.
        d.setOption(QFileDialog::DontConfirmOverwrite, !r.overwritePrompt);
        // An accepted dialog with an empty selection counts as cancelled, so front() below has an
        // element to return.
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
        r.fileName = d.selectedFiles().front().toStdString();
        return true;
    }

    bool PrintDialog(PrintRequest& r) override
    {
        QPrinter printer;
        if (!r.printer.empty()) printer.setPrinterName(qs(r.printer));
        printer.setCopyCount(r.copies);
        QPrintDialog d(&printer, QApplication::activeWindow());
        // The page range choice needs pageNumbers and is off for printer set-up, which has no
        // pages to choose.
        d.setOption(QAbstractPrintDialog::PrintPageRange, r.pageNumbers && !r.setupOnly);
        d.setMinMax(r.minPage, r.maxPage);
        // A fromPage of 0 means no range was proposed, so the dialog keeps its own start values.
        if (r.fromPage > 0) d.setFromTo(r.fromPage, r.toPage);
        if (d.exec() != QDialog::Accepted) return false;
        r.printer = printer.printerName().toStdString();
        // An output name is passed on only for PDF output. PrintDialog::Execute takes a non-empty
        // name as the sign that a file, not a printer, was chosen.
        r.outputFile = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName().toStdString() : "";
        r.copies = printer.copyCount();
        // Only an explicit page range clears allPages; the other choices of the Qt dialog count as
        // all pages.
        r.allPages = d.printRange() != QAbstractPrintDialog::PageRange;
        r.fromPage = d.fromPage();
        r.toPage = d.toPage();
        return true;
    }

    void SetClipboardText(const std::string& text) override { QGuiApplication::clipboard()->setText(qs(text)); }
    std::string ClipboardText() override { return QGuiApplication::clipboard()->text().toStdString(); }

    void OpenDocument(const std::string& target, bool isUrl) override
    {
        // Local paths need fromLocalFile: parsed as an address, a drive letter would be read as a
        // scheme and characters such as # would be cut off as a fragment.
        const QUrl url = isUrl ? QUrl(qs(target), QUrl::StrictMode) : QUrl::fromLocalFile(qs(target));
        if (!QDesktopServices::openUrl(url)) throw rtl::Exception("Não foi possível abrir " + target);
    }

    void RunModal(Form& form) override
    {
        // Handlers run inside the loop can destroy the form, so this pointer is tested before the
        // reference is used at the top of each pass.
        QPointer<Form> alive(&form);
        for (;;) {
            if (!alive || form.Destroying()) return;
            // Checked before waiting, because the show step may already have set a result. When
            // CloseModal refuses, it resets the result to mrNone and the loop waits again.
            if (form.ModalResult() != mrNone && form.CloseModal()) return;
            // A form hidden in the meantime has nobody to answer it, so waiting on would block the
            // caller for good.
            if (!form.Visible()) return;
            QEventLoop loop;
            form.SetModalLoop(&loop);
            loop.exec(QEventLoop::DialogExec);
            // The loop object dies at the end of this pass; the form must not keep its address, or
            // a later SetModalResult would call exit() on a dead object.
            if (alive) form.SetModalLoop(nullptr);
        }
    }
};

// Not owned: whoever installs a desktop keeps it alive until it is replaced. Null selects the Qt
// one.
Desktop* g_installed = nullptr;

// Created on first use and then kept, so a program that installs its own desktop beforehand never
// builds the Qt one.
Desktop& qtDesktop()
{
    static std::unique_ptr<Desktop> d = MakeQtDesktop();
    return *d;
}

} // namespace

std::unique_ptr<Desktop> MakeQtDesktop() { return std::make_unique<QtDesktop>(); }

Desktop& CurrentDesktop() { return g_installed ? *g_installed : qtDesktop(); }

// The returned pointer can be passed back later to undo the change. It is null when the Qt desktop
// was in use, and passing null restores exactly that.
Desktop* SetDesktop(Desktop* desktop)
{
    Desktop* prev = g_installed;
    g_installed = desktop;
    return prev;
}

int MessageDlg(const std::string& text, MsgDlgType type, MsgDlgButtons buttons)
{
    return MessageDlgCaption({}, text, type, buttons);
}

int MessageDlgCaption(const std::string& caption, const std::string& text, MsgDlgType type, MsgDlgButtons buttons)
{
    MessageRequest r;
    r.text = text;
    r.caption = caption;
    r.type = type;
    r.buttons = buttons;
    return CurrentDesktop().Message(r);
}

void ShowMessage(const std::string& text)
{
    MessageRequest r;
    r.text = text;
    r.type = MsgDlgType::Custom;
    r.buttons = mbOK;
    CurrentDesktop().Message(r);
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    return CurrentDesktop().InputQuery(caption, prompt, value);
}

std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultText)
{
    // The desktop works on a copy, so defaultText is still intact to return after a cancel.
    std::string v = defaultText;
    return CurrentDesktop().InputQuery(caption, prompt, v) ? v : defaultText;
}

namespace Clipboard {
void SetAsText(const std::string& text) { CurrentDesktop().SetClipboardText(text); }
std::string AsText() { return CurrentDesktop().ClipboardText(); }
} // namespace Clipboard

bool IsWebAddress(const std::string& url)
{
    // A bare host name without a scheme parses as a path, which leaves the host empty and fails
    // the test. A file address is stopped by the scheme check even if it names a host.
    const QUrl u(qs(url), QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty()) return false;
    const QString scheme = u.scheme().toLower();
    return scheme == "http" || scheme == "https";
}

void OpenUrl(const std::string& url)
{
    // Addresses come from outside services: nothing but a web address may reach the desktop.
    if (!IsWebAddress(url)) throw rtl::Exception("Endereço inválido: " + url);
    CurrentDesktop().OpenDocument(url, true);
}

void OpenFile(const std::string& path)
{
    // Folders are refused as well as missing files. The path is made absolute before it is handed
    // on, so the program that opens it does not depend on this process's current folder.
    const QFileInfo fi(qs(path));
    if (path.empty() || !fi.exists() || !fi.isFile()) throw rtl::Exception("Arquivo não encontrado: " + path);
    CurrentDesktop().OpenDocument(fi.absoluteFilePath().toStdString(), false);
}

// ---------------------------------------------------------------- dialog components

OpenDialog::OpenDialog(Component* owner, const std::string& name) : Component(owner) { SetName(name); }

// Serves SaveDialog too, which differs only in the save_ flag and the overwrite setting.
bool OpenDialog::Execute()
{
    FileRequest r;
    r.save = save_;
    r.title = Title;
    r.filter = Filter;
    r.defaultExt = DefaultExt;
    r.initialDir = InitialDir;
    r.fileName = FileName;
    r.overwritePrompt = overwritePrompt_;
    if (!CurrentDesktop().FileDialog(r)) return false;
    FileName = r.fileName;
    if (!DefaultExt.empty()) {
        const QFileInfo fi(qs(FileName));
        // Gives the extension to a name that has none, whichever desktop answered: with "pdf",
        // "report" becomes "report.pdf", but "report.v2" stays, since "v2" already counts as a
        // suffix.
        if (fi.suffix().isEmpty()) FileName += "." + DefaultExt;
    }
    return true;
}

SaveDialog::SaveDialog(Component* owner, const std::string& name) : OpenDialog(owner, name) { save_ = true; }

// One set of choices shared by both printer dialogs: what the set-up dialog stores is the printer
// the print dialog proposes next.
PrinterSettings& Printer()
{
    static PrinterSettings p;
    return p;
}

PrintDialog::PrintDialog(Component* owner, const std::string& name) : Component(owner) { SetName(name); }

bool PrintDialog::Execute()
{
    PrintRequest r;
    r.pageNumbers = PageNumbers;
    r.minPage = MinPage;
    r.maxPage = MaxPage;
    r.printer = Printer().printer;
    // The printer proposed comes from the shared settings, but the copies come from this
    // component.
    r.copies = Copies;
    r.fromPage = FromPage;
    r.toPage = ToPage;
    if (!CurrentDesktop().PrintDialog(r)) return false;
    PrintFileName = r.outputFile;
    if (!PrintFileName.empty()) return true; // the printer stays the chosen one for the next print
    Printer().printer = r.printer;
    Printer().copies = r.copies;
    Copies = r.copies;
    AllPages = r.allPages;
    FromPage = r.fromPage;
    ToPage = r.toPage;
    return true;
}

PrinterSetupDialog::PrinterSetupDialog(Component* owner, const std::string& name) : Component(owner) { SetName(name); }

// Unlike PrintDialog it keeps nothing in the component: printer and copies are read from and
// written to the shared settings, and the page range in the answer is ignored.
bool PrinterSetupDialog::Execute()
{
    PrintRequest r;
    r.setupOnly = true;
    r.printer = Printer().printer;
    r.copies = Printer().copies;
    if (!CurrentDesktop().PrintDialog(r)) return false;
    Printer().printer = r.printer;
    Printer().copies = r.copies;
    return true;
}

} // namespace ui
