#pragma once
// The register shown on a fresh demo database (in memory) with its editor, opened as a person
// opens it; shared by the editor's tests.
#include "banco_demo.h"

#include "property/U_PropriedadeRural.h"
#include "property/U_PropriedadeRuralDetalhe.h"

#include "framework/C_PesquisaGlobal5.h"

#include "hostdb.h"

#include "db/database.h"
#include "db/query.h"

#include "ui/dbgrid.h"
#include "ui/desktop.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace detalhe_teste {

class Detalhe : public BancoDemo {
protected:
    void TearDown() override
    {
        DefineFabricaConsultaCep({});
        if (lista) lista->Free();
        BancoDemo::TearDown();
    }

    // The register shown with a farmer chosen; the editor is the one it created.
    void Abre(const std::string& pecuarista = "102")
    {
        lista = ui::CreateForm<TF_PropriedadeRural>(&ui::App());
        det = dynamic_cast<TF_PropriedadeRuralDetalhe*>(lista->Detalhe);
        ASSERT_NE(det, nullptr);
        ASSERT_EQ(det, F_PropriedadeRuralDetalhe);
        ShowActive(lista);
        lista->FocusControl(lista->Edit1, true);
        lista->Edit1->SetText(pecuarista);
        lista->FocusControl(lista->DBGrid1, true);
    }
    db::Query& Registro() { return *lista->MainTable; }
    void VaiPara(int id) { ASSERT_TRUE(Registro().Locate("ID_PROPRIEDADE_RURAL", {rtl::Variant(id)})) << id; }

    // Opens the editor on property id (or a new one with id 0) and runs acao while it is up.
    void Edita(int id, const std::function<void()>& acao)
    {
        bool terminou = false;
        desk->OnModal([&](ui::Form&) {
            acao();
            terminou = true; // an error out of the action would skip the rest of it
            // Whatever the action left, the editor is asked to close, as its close box does.
            if (det->Visible() && det->ModalResult() == ui::mrNone) det->SetModalResult(ui::mrCancel);
        });
        if (id == 0) {
            Clica(lista->B_Novo);
        } else {
            VaiPara(id);
            Clica(lista->B_Altera);
        }
        EXPECT_TRUE(terminou) << (errors.empty() ? "" : errors.back());
        EXPECT_TRUE(desk->problems().empty()) << desk->problems().front();
    }
    static void Clica(ui::SpeedButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Clicks (or double-clicks) a cell of a table-view grid, scrolled into sight first.
    static void ClicaCelula(ui::CxGrid& g, const ui::GridColumn& c, int linha, bool duplo = false)
    {
        QTableView* v = g.Site();
        const QModelIndex i = v->model()->index(linha, g.Core().sectionOf(&c));
        v->scrollTo(i);
        if (duplo) QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
        else QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    }
    // Types into a data-aware edit as a person does: focus, text; the field takes it on leaving.
    static void Digita(ui::DBEdit* e, const std::string& texto)
    {
        e->ParentForm()->FocusControl(e, true);
        e->SetText(texto);
    }
    // A new property that passes every check but the distance.
    void PreencheNova()
    {
        Digita(det->DBEdit2, "ISENTO");
        Digita(det->DBEdit3, "FAZENDA NOVA");
        Digita(det->DBEdit6, "68552-210");
        Digita(det->DBEdit8, "CENTRO");
        Digita(det->DBEdit10, "1,5");
        det->FocusControl(det->DBEdit3, true);
    }
    void Config(const std::string& sql) { conn->exec("UPDATE vorda.config_vorda SET " + sql); }
    int64_t Conta(const std::string& sql) { return conn->selectValue(sql).toInt64(); }
    std::string Campo(const char* nome) { return Registro().FieldByName(nome).AsString(); }
    std::vector<std::string> Mensagens() { return desk->messageTexts(); }
    bool Erro(const std::string& texto)
    {
        for (const auto& e : errors)
            if (e.find(texto) != std::string::npos) return true;
        return false;
    }
    db::Query& Distancias() { return *det->Q_Propriedade_Rural_Distancia; }

    TF_PropriedadeRural* lista = nullptr;
    TF_PropriedadeRuralDetalhe* det = nullptr;
};

} // namespace detalhe_teste
