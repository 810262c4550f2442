#include "module/U_Erro.h"

#include "db/errors.h"
#include "db/query.h"
#include "module/U_ProcessarContabilizacaoInconsistencia.h"
#include "services/U_Datamodule_Library.h"
#include "ui/application.h"
#include "ui/desktop.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

TF_Erro* F_Erro = nullptr;

namespace {

// The form's own picture: a white card with an exclamation icon at the top left.
QPixmap iconPicture()
{
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xE0, 0x3C, 0x31));
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 36, 36);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(20, 10, 20, 24);
    p.drawPoint(20, 30);
    return pm;
}

// The picture that fills the borderless form: a white card with a thin frame and a light strip
// under the message, where the button sits.
QPixmap backgroundPicture(int width, int height)
{
    QPixmap pm(width, height);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.fillRect(0, height - 44, width, 44, QColor(0xF2, 0xF4, 0xF7));
    p.setPen(QColor(0xDD, 0xE1, 0xE6));
    p.drawLine(0, height - 44, width, height - 44);
    p.setPen(QColor(0x8A, 0x94, 0xA3));
    p.drawRect(0, 0, width - 1, height - 1);
    return pm;
}

// Where the message may lie: the memo is made as tall as the whole lines that fit here.
const QRect kMessageArea(68, 20, 336, 108);

// The message memo, its text kept a little apart from its scroll bar.
class MessageMemo : public ui::Memo {
public:
    MessageMemo(ui::Component* owner, QWidget* parent) : ui::Memo(owner, parent, "Memo1")
    {
        setViewportMargins(0, 0, 4, 0);
    }
};

// The height that the memo's layout gives each line of its text: that of the lines of a wrapped
// paragraph where there is one (fonts of a negative leading set paragraphs a pixel further apart
// than their lines), else that of a one-line paragraph.
int lineStep(const ui::Memo& memo)
{
    QAbstractTextDocumentLayout* layout = memo.document()->documentLayout();
    for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next()) {
        layout->blockBoundingRect(b); // lays the paragraph out
        const QTextLayout* lines = b.layout();
        if (lines->lineCount() > 1) return qRound(lines->lineAt(1).y() - lines->lineAt(0).y());
    }
    return qRound(layout->blockBoundingRect(memo.document()->begin()).height());
}

void runBlock(const std::string& sql)
{
    db::Query q(kDatabaseName);
    q.SQL().Add(sql);
    q.ExecSQL();
}

} // namespace

TF_Erro::TF_Erro(ui::Component* owner) : ui::Form(owner)
{
    SetName("F_Erro");
    SetCaption("Mensagem");
    SetBorderStyle(ui::BorderStyle::None);
    SetPosition(ui::Position::ScreenCenter);
    SetClientSize(420, 180);
    SetColor(Qt::white);

    auto* fundo = new ui::Image(this, this, "Fundo");
    fundo->SetBounds(0, 0, 420, 180);
    fundo->SetPicture(backgroundPicture(420, 180));

    Image1 = new ui::Image(this, this, "Image1");
    Image1->SetPicture(iconPicture());
    Image1->SetBounds(12, 12, 40, 40);

    Memo1 = new MessageMemo(this, this);
    Memo1->SetBounds(kMessageArea.x(), kMessageArea.y(), kMessageArea.width(), kMessageArea.height());
    // The memo scrolls a line at a time, so a view as tall as whole lines never shows one cut
    // through; the form's white gives the margin.
    Memo1->document()->setDocumentMargin(0);
    Memo1->SetReadOnly(true);
    Memo1->SetWordWrap(true);
    Memo1->SetFontColor(QColor(0, 0, 128));
    Memo1->SetTabStop(false);
    Memo1->setFrameShape(QFrame::NoFrame);

    SpeedButton1 = new ui::SpeedButton(this, this, "SpeedButton1", "&OK");
    SpeedButton1->SetBounds(326, 144, 80, 26);
    SpeedButton1->SetFontBold(true);
    SpeedButton1->SetFontColor(QColor(0, 0, 128));
    SpeedButton1->OnClick = [this](ui::Component* s) { SpeedButton1Click(s); };

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Fechar1 = PopupMenu1->Add("Fechar1", "Fechar", ui::MakeShortCut(ui::VK_RETURN, 0),
                              [this](ui::Component* s) { SpeedButton1Click(s); });
    Copiarinformaestcnicas1 = PopupMenu1->Add("Copiarinformaestcnicas1", "Copiar informações técnicas", ui::scNone,
                                              [this](ui::Component* s) { Copiarinformaestcnicas1Click(s); });
    Memo1->SetPopupMenu(PopupMenu1);
    SetPopupMenu(PopupMenu1);
}

void TF_Erro::Translate(ui::Component*, const std::exception& E)
{
    const std::string message = E.what();
    // The person reads the database's own text; the statement that failed stays in the
    // technical text that the copy action hands over. The accounting marker is the database's
    // too: a statement that only names an accounting routine does not make its error one.
    const auto* dbError = dynamic_cast<const db::EDatabaseError*>(&E);
    const std::string shown = dbError ? rtl::Exception::VisibleNul(dbError->message()) : message;
    if (shown.find("CTB_ONLINE") == std::string::npos) {
        sMensagemTecnica = message;
        try {
            db::Query q(kDatabaseName);
            q.SQL().Add("select vorda.pkg_erro.mensagem_erro(:1) mensagem from dual");
            q.ParamByName("1").setAsString(shown);
            q.Open();
            Memo1->SetText(q.FieldByName("mensagem").AsString());
        } catch (const std::exception&) {
            // Without the database's text the error itself must still reach the user.
            Memo1->SetText(shown);
        }
        ShowModal();
        return;
    }
    ProcessarContabilizacao();
}

void TF_Erro::ProcessarContabilizacao()
{
    runBlock("BEGIN  VORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    std::exception_ptr failure;
    try {
        F_ProcessarContabilizacaoInconsistencia = ui::CreateForm<TF_ProcessarContabilizacaoInconsistencia>(&ui::App());
        auto& q = *F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia;
        q.Close();
        q.Open();
        if (!q.IsEmpty()) F_ProcessarContabilizacaoInconsistencia->ShowModal();
    } catch (...) {
        failure = std::current_exception();
    }
    if (F_ProcessarContabilizacaoInconsistencia) {
        F_ProcessarContabilizacaoInconsistencia->Release();
        F_ProcessarContabilizacaoInconsistencia = nullptr;
    }
    runBlock("BEGIN  VORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
             "VORDA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    if (failure) std::rethrow_exception(failure);
}

void TF_Erro::showEvent(QShowEvent* e)
{
    // Scrolled inside a paragraph, the memo leaves the last pixel row of the line above in
    // view: one row more keeps the bottom line whole there too.
    const int step = std::max(1, lineStep(*Memo1));
    const int lines = std::max(1, (kMessageArea.height() - 1) / step);
    Memo1->SetBounds(kMessageArea.x(), kMessageArea.y(), kMessageArea.width(), lines * step + 1);
    ui::Form::showEvent(e);
}

void TF_Erro::SpeedButton1Click(ui::Component*) { SetModalResult(ui::mrOk); }

void TF_Erro::Copiarinformaestcnicas1Click(ui::Component*)
{
    const std::string lines[] = {"****** Mensagem Exibida ******", Memo1->Text(), "", "****** Mensagem Técnica ******",
                                 sMensagemTecnica};
    std::string text = lines[0];
    for (size_t i = 1; i < std::size(lines); ++i) text += "\r\n" + lines[i];
    ui::Clipboard::SetAsText(text);
}
