/*
 * Describes bank 237, whose digit and free field come from shared rules while the slip's nosso
 * número has three printed forms. The digit is computed once and handed to whichever form applies.
 */
#include "bankmodule.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

// The printed number follows the account's correspondent bank and numbering rule.
TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    const std::string dv = DigitoBradesco(ATitulo);
    const std::string agencia = AgenciaDigitoCodigoCedente(ATitulo, CodigoCedenteW(ATitulo.Cedente));
    // The number is split into its first four and last seven positions: 12345678901 prints as
    // 1234/5678901 between the carteira and the digit.
    if (conta.BancoCorrespondente.empty() && conta.NossoNumeroRegraPadrao == 1) {
        return {
            .AgenciaCodigoCedente = agencia,
            .NossoNumero = Campo(ATitulo.Carteira, 3) + "/" + CampoPrimeiros(ATitulo.NossoNumero, 4) + "/" +
                           Campo(ATitulo.NossoNumero, 7) + "-" + dv,
            .Carteira = Campo(ATitulo.Carteira, 3),
            .EspecieDocumento = "DM",
            .UsoBanco = UsoBanco7(ATitulo),
        };
    }
    // For this correspondent the numbering rule is not consulted, and a blank UsoBanco is replaced
    // by CIP130.
    if (conta.BancoCorrespondente == "422") {
        const std::string usoBanco = UsoBancoAparado(ATitulo);
        return {
            .AgenciaCodigoCedente = agencia,
            .NossoNumero = Campo(ATitulo.Carteira, 2) + "/" + NossoNumeroComAno(ATitulo) + "-" + dv,
            .Carteira = Campo(ATitulo.Carteira, 2),
            .EspecieDocumento = "DM",
            .UsoBanco = usoBanco.empty() ? "CIP130" : usoBanco,
        };
    }
    // Reached by other correspondents, and by accounts without one whose numbering rule is not 1.
    return TextosCarteira2NossoNumero11(ATitulo, dv);
}

} // namespace

BankClass TqvBanco237()
{
    return CriarClasseBanco(
        {"237", "BRADESCO S.A.", DigitoBradesco, CampoLivreBradesco, FormatarBoleto, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
