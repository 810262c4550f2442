#include "module/U_ProcessarContabilizacaoInconsistencia.h"

#include "rtl/datetime.h"
#include "services/U_Datamodule_Library.h"
#include "services/U_VORDA.h"

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(ui::Component* owner)
    : TF_Single_Form5(owner), Q_Inconsistencia(std::make_unique<db::Query>(kDatabaseName))
{
    SetName("F_ProcessarContabilizacaoInconsistencia");
    SetCaption("Inconsistências Contábeis");
    SetClientSize(760, 420);
    for (const char* line :
         {"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
          "  from vorda_fis.inconsistencia_contabilizacao i", "order by i.data,", "         i.especie"})
        Q_Inconsistencia->SQL().Add(line);

    DS_Inconsistencia = new ui::DataSource(this, "DS_Inconsistencia", Q_Inconsistencia.get());
    cxGrid1 = new ui::CxGrid(this, this, "cxGrid1");
    cxGrid1->SetAlign(ui::Align::Client);
    cxGrid1->SetReadOnly(true);
    cxGrid1->SetDataSource(DS_Inconsistencia);
    cxGrid1->AddColumn("CODIGO_EMPRESA", "Empresa", 60).SetFooterFormat("Total:,0");
    cxGrid1->AddColumn("DATA", "Data", 80);
    cxGrid1->AddColumn("CHAVE", "Chave", 90);
    cxGrid1->AddColumn("ESPECIE", "Espécie", 70);
    cxGrid1->AddColumn("DOCUMENTO", "Documento", 90);
    cxGrid1->AddColumn("DESCRICAO", "Descrição", 340);
    cxGrid1->SetFooterVisible(true);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(ui::Component* Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    const std::string dia = rtl::DateToStr(DataHoraServidor());
    sPeriodoContabil = dia + " a " + dia;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(ui::Component* Sender) { TF_Single_Form5::FormShow(Sender); }
