/*
 * Prepares the form that lists accounting inconsistencies: the constructor stores the query text,
 * and FormCreate later fills in the company name and a period that begins and ends on the server's
 * current day.
 */
#include "shell/U_ProcessarContabilizacaoInconsistencia.h"

#include "rtl/datetime.h"
#include "shell/U_VORDA.h"

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(ui::Component* owner)
    : TF_Single_Form5(owner), Q_Inconsistencia(std::make_unique<db::Query>("Data_Base"))
{
    SetName("F_ProcessarContabilizacaoInconsistencia");
    SetCaption("Inconsistências Contábeis");
    SetClientSize(760, 420);
    // Each item is added as one SQL line, so every comma has to stay within its own item; substr
    // limits descricao to 250 characters, while i.* still brings the whole row.
    for (const char* line : {"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
                             "  from vorda_fis.inconsistencia_contabilizacao i", "order by i.data,",
                             "         i.especie"})
        Q_Inconsistencia->SQL().Add(line);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(ui::Component* Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    const std::string dia = rtl::DateToStr(DataHoraServidor());
    sPeriodoContabil = dia + " a " + dia;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(ui::Component* Sender) { TF_Single_Form5::FormShow(Sender); }
