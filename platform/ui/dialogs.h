#pragma once
#include "ui/component.h"
#include "ui/desktop.h"

namespace ui {

// Open-file dialog component (TOpenDialog): Execute() asks through the desktop seam.
class OpenDialog : public Component {
public:
    UI_CLASS("TOpenDialog", "TCommonDialog", "TComponent")
    OpenDialog(Component* owner, const std::string& name);
    std::string FileName;
    std::string Filter;     // "description|patterns|description|patterns"
    std::string DefaultExt; // without the dot
    std::string InitialDir;
    std::string Title;
    bool Execute();

protected:
    bool save_ = false;
    bool overwritePrompt_ = false;
};

// Save-file dialog component (TSaveDialog).
class SaveDialog : public OpenDialog {
public:
    UI_CLASS("TSaveDialog", "TOpenDialog", "TCommonDialog", "TComponent")
    SaveDialog(Component* owner, const std::string& name);
    void SetOverwritePrompt(bool v) { overwritePrompt_ = v; }
};

// The printer chosen for the module's printing.
struct PrinterSettings {
    std::string printer; // empty: the system's default printer
    int copies = 1;
};
PrinterSettings& Printer();

// Print dialog component (TPrintDialog); a confirmed dialog sets Printer().
class PrintDialog : public Component {
public:
    UI_CLASS("TPrintDialog", "TCommonDialog", "TComponent")
    PrintDialog(Component* owner, const std::string& name);
    bool PageNumbers = false; // page range choice enabled
    int MinPage = 1, MaxPage = 9999;
    int FromPage = 0, ToPage = 0;
    bool AllPages = true;
    int Copies = 1;
    // The PDF file chosen with "print to file"; empty when a printer was chosen.
    std::string PrintFileName;
    bool Execute();
};

// Printer set-up dialog component (TPrinterSetupDialog).
class PrinterSetupDialog : public Component {
public:
    UI_CLASS("TPrinterSetupDialog", "TCommonDialog", "TComponent")
    PrinterSetupDialog(Component* owner, const std::string& name);
    bool Execute();
};

} // namespace ui
