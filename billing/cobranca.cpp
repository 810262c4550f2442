/*
 * Holds the data of a collection title and turns it into the text of its bar code. Bank-specific
 * parts, such as the free field and the check digit of NossoNumero, are obtained through
 * CallBankOperation with the normalized bank code and an operation name. The Assign methods copy
 * field by field and call one another down the nested objects, from title to people to address and
 * account. TqvTituloList owns its titles: Add stores a copy, while Insert and SetItems take over
 * the object itself.
 */
#include "cobranca.h"

#include <cmath>

#include "bankregistry.h"
#include "routines.h"
#include "rtl/convert.h"
#include "rtl/errors.h"

namespace billing {

namespace {

// In money this is R$ 99.999.999,99.
constexpr int64_t kMaxCentavos = 9999999999; // the amount field has ten digits

// Appends a number from 0 up as exactly `width` digits, zeros in front.
void AppendDigits(std::string& out, int64_t value, int width)
{
    // The buffer limits `width` to 20. Front digits beyond the width would be lost, so CodigoBarra
    // and AppendFator bound their values first.
    char digits[20];
    for (int k = width; k-- > 0; value /= 10) digits[k] = char('0' + value % 10);
    out.append(digits, size_t(width));
}

// The bar code's four-digit factor. From 2049-10-14 on the factor passes 9999; the field then
// restarts at 1000 every 9000 days, as the banks' standard does for 2025-02-22, instead of
// keeping the last four digits (10000 would read "0000", the code of a slip without due date).
// A due date before 1997-10-07 has no factor: cutting a negative one to four characters
// would drop its sign and give the code of another date.
void AppendFator(std::string& codigo, rtl::TDateTime vencimento)
{
    // Has to come before the calculation, since 0 means no date here and not a day to count from.
    if (vencimento == 0) { // no due date
        codigo += "0000";
        return;
    }
    long long fator = FatorVencimentoDias(vencimento);
    if (fator < 0) throw rtl::Exception("A data de vencimento é anterior a 07/10/1997 e não cabe no código de barras");
    // 9999 is kept, 10000 gives 1000 + 9000 % 9000 = 1000, and 18999 gives 1000 + 17999 % 9000 =
    // 9999, after which 19000 starts at 1000 again.
    if (fator > 9999) fator = 1000 + (fator - 1000) % 9000;
    AppendDigits(codigo, fator, 4);
}

} // namespace

// A field added to the class needs a line here too, or copies made through TqvPessoa::Assign lose
// it.
void TqvEndereco::Assign(const TqvEndereco& AEndereco)
{
    Rua = AEndereco.Rua;
    Numero = AEndereco.Numero;
    Complemento = AEndereco.Complemento;
    Bairro = AEndereco.Bairro;
    Cidade = AEndereco.Cidade;
    EMail = AEndereco.EMail;
    Estado = AEndereco.Estado;
    CEP = AEndereco.CEP;
}

void TqvBanco::SetCodigo(std::string_view Value)
{
    const std::string codigo = NormalizarCodigoBanco(Value);
    // "000" is stored as an empty code, the state that Digito tests for.
    Codigo_ = codigo == "000" ? std::string() : codigo;
}

// Computed from the code on each call, so it cannot fall out of step with it; without a code there
// is no digit.
std::string TqvBanco::Digito() const { return Codigo_.empty() ? std::string() : DigitoModulo11(Codigo_, 9, false); }

std::string TqvBanco::Nome() const
{
    // An empty code is normalized again before the lookup, as the registry call is given the
    // normalized form.
    return CallBankOperation<GetNomeBancoFn>(NormalizarCodigoBanco(Codigo_), "GetNomeBanco",
                                             "O banco %s não está disponível",
                                             "O nome do banco %s não está disponível");
}

// The code is all that is copied, because Digito and Nome derive from it.
void TqvBanco::Assign(const TqvBanco& ABanco) { SetCodigo(ABanco.Codigo_); }

void TqvContaBancaria::Assign(const TqvContaBancaria& AContaBancaria)
{
    Banco.Assign(AContaBancaria.Banco);
    CodigoAgencia = AContaBancaria.CodigoAgencia;
    DigitoAgencia = AContaBancaria.DigitoAgencia;
    PostoAgencia = AContaBancaria.PostoAgencia;
    NumeroConta = AContaBancaria.NumeroConta;
    DigitoConta = AContaBancaria.DigitoConta;
    NomeCliente = AContaBancaria.NomeCliente;
    TipoConta = AContaBancaria.TipoConta;
    UsoBanco = AContaBancaria.UsoBanco;
    TipoContrato = AContaBancaria.TipoContrato;
    NumeroContrato = AContaBancaria.NumeroContrato;
    DigitoContrato = AContaBancaria.DigitoContrato;
}

void TqvPessoa::Assign(const TqvPessoa& APessoa)
{
    TipoInscricao = APessoa.TipoInscricao;
    NumeroCPFCGC = APessoa.NumeroCPFCGC;
    Nome = APessoa.Nome;
    EnderecoCedente = APessoa.EnderecoCedente;
    RazaoSocial = APessoa.RazaoSocial;
    // The nested objects are copied by their own Assign, so changes to their fields belong there.
    Endereco.Assign(APessoa.Endereco);
    ContaBancaria.Assign(APessoa.ContaBancaria);
}

void TqvCedente::Assign(const TqvCedente& ACedente)
{
    // The base part covers name, address and account; the lines below add what TqvCedente has of
    // its own.
    TqvPessoa::Assign(ACedente);
    CodigoConvenio = ACedente.CodigoConvenio;
    CodigoCedente = ACedente.CodigoCedente;
    DigitoCodigoCedente = ACedente.DigitoCodigoCedente;
    LinhaDigitavelRecibPagador = ACedente.LinhaDigitavelRecibPagador;
    Cedente7posicoes = ACedente.Cedente7posicoes;
}

// TqvTituloList::Add relies on this for its copies, so a field left out here is missing from
// titles in the list. ChaveASBACE is not copied; CodigoBarra sets it on the copy when called
// there.
void TqvTitulo::Assign(const TqvTitulo& ATitulo)
{
    OcorrenciaOriginal = ATitulo.OcorrenciaOriginal;
    TipoOcorrencia = ATitulo.TipoOcorrencia;
    MotivoRejeicaoComando = ATitulo.MotivoRejeicaoComando;
    Cedente.Assign(ATitulo.Cedente);
    Sacado.Assign(ATitulo.Sacado);
    SacadoAvalista.Assign(ATitulo.SacadoAvalista);
    LocalPagamento = ATitulo.LocalPagamento;
    SeuNumero = ATitulo.SeuNumero;
    NossoNumero = ATitulo.NossoNumero;
    NumeroDocumento = ATitulo.NumeroDocumento;
    Carteira = ATitulo.Carteira;
    AceiteDocumento = ATitulo.AceiteDocumento;
    ImprimeComprovanteEntrega = ATitulo.ImprimeComprovanteEntrega;
    ImprimeFichaRegistro = ATitulo.ImprimeFichaRegistro;
    EspecieDocumento = ATitulo.EspecieDocumento;
    DataProcessamento = ATitulo.DataProcessamento;
    DataDocumento = ATitulo.DataDocumento;
    DataVencimento = ATitulo.DataVencimento;
    DataOcorrencia = ATitulo.DataOcorrencia;
    DataCredito = ATitulo.DataCredito;
    DataAbatimento = ATitulo.DataAbatimento;
    DataDesconto = ATitulo.DataDesconto;
    DataMoraJuros = ATitulo.DataMoraJuros;
    DataProtesto = ATitulo.DataProtesto;
    DataBaixa = ATitulo.DataBaixa;
    ValorDocumento = ATitulo.ValorDocumento;
    ValorDespesaCobranca = ATitulo.ValorDespesaCobranca;
    ValorAbatimento = ATitulo.ValorAbatimento;
    ValorDesconto = ATitulo.ValorDesconto;
    ValorMoraJuros = ATitulo.ValorMoraJuros;
    ValorIOF = ATitulo.ValorIOF;
    ValorOutrasDespesas = ATitulo.ValorOutrasDespesas;
    ValorOutrosCreditos = ATitulo.ValorOutrosCreditos;
    Instrucoes = ATitulo.Instrucoes;
    EmissaoBoleto = ATitulo.EmissaoBoleto;
    DescontoAbatimento = ATitulo.DescontoAbatimento;
    ValorCobrado = ATitulo.ValorCobrado;
    Parcela = ATitulo.Parcela;
    TipoIdentificadorBoleto = ATitulo.TipoIdentificadorBoleto;
    CobrancaRegistrada = ATitulo.CobrancaRegistrada;
    GeraObsevacaoPadraoVariaveis = ATitulo.GeraObsevacaoPadraoVariaveis;
}

// Joins bank, '9', factor, amount and free field, then inserts the check digit. With a
// three-character bank code that is 3 + 1 + 4 + 10 + 25 = 43 characters, and 44 with the digit.
// Not const, because it also updates ChaveASBACE.
TqvCobCodBar TqvTitulo::CodigoBarra()
{
    const std::string banco = NormalizarCodigoBanco(Cedente.ContaBancaria.Banco.Codigo());
    std::string codigo;
    codigo.reserve(44);
    codigo += banco;
    codigo += '9';
    AppendFator(codigo, DataVencimento);
    // An amount of 1234.56 is 123456 cents and is written as "0000123456".
    const int64_t centavos = ValorDocumento.cents();
    if (centavos > kMaxCentavos)
        throw rtl::Exception("O valor do documento excede o limite do código de barras (R$ 99.999.999,99)");
    if (centavos >= 0) AppendDigits(codigo, centavos, 10);
    else codigo += rtl::ZeroPad(centavos, 10);

    // The bank's operation receives the whole title, so the fields it reads must be filled in
    // before CodigoBarra is called.
    std::string campoLivre = CallBankOperation<GetCampoLivreCodigoBarraFn>(
        banco, "GetCampoLivreCodigoBarra", "Os boletos para o banco %s não estão disponíveis",
        "A geração de código de barras para títulos do banco %s não está disponível", *this);
    // Another length would change the total and shift the characters that follow.
    if (campoLivre.size() != 25)
        throw rtl::Exception("O campo livre do código de barras do banco " + banco + " tem " +
                             std::to_string(campoLivre.size()) + " caracteres em vez de 25");

    // Cleared for other banks so that a title moved away from bank 021 does not keep its old key.
    // If an exception is raised above, the earlier key stays.
    if (banco == "021") ChaveASBACE = campoLivre;
    else ChaveASBACE.clear();

    codigo += campoLivre;
    // The digit is calculated over the code without itself, then becomes the fifth character.
    codigo.insert(4, DigitoCodigoBarra(codigo));
    return TqvCobCodBar(std::move(codigo));
}

// The bank is that of the Cedente's account, as in CodigoBarra, but the title is left unchanged.
std::string TqvTitulo::CalcularDigitoNossoNumero() const
{
    return CallBankOperation<CalcularDigitoNossoNumeroFn>(
        NormalizarCodigoBanco(Cedente.ContaBancaria.Banco.Codigo()), "CalcularDigitoNossoNumero",
        "Os boletos para o banco %s não estão disponíveis",
        "O cálculo do dígito do nosso número para o banco %s não está disponível", *this);
}

std::string TqvTitulo::ModuloHsbc(std::string_view Valor1, std::string_view Valor2, std::string_view Valor3) const
{
    // A plain sum of three numbers given as text, with no modulus taken: 10, 20 and 5 give the
    // text of 35.
    return rtl::FloatToStr(rtl::StrToFloat(Valor1) + rtl::StrToFloat(Valor2) + rtl::StrToFloat(Valor3));
}

// `limit` is the highest index allowed: Count() when inserting, Count() - 1 when reaching a title.
// On an empty list the latter is -1, which refuses every index.
void TqvTituloList::CheckIndex(int Index, int limit) const
{
    if (Index < 0 || Index > limit) throw rtl::Exception("List index out of bounds (" + std::to_string(Index) + ")");
}

int TqvTituloList::Add(const TqvTitulo& ATitulo)
{
    // The caller keeps its own title, and later changes to it do not reach the list. The result is
    // the index of the copy.
    auto copia = std::make_unique<TqvTitulo>();
    copia->Assign(ATitulo);
    items_.push_back(std::move(copia));
    return Count() - 1;
}

// A title the list already holds at another place would be owned, and freed, twice: it is
// handed back to its one owner, the list, and refused.
void TqvTituloList::CheckNotHeld(std::unique_ptr<TqvTitulo>& ATitulo, int except) const
{
    // The search goes by address, so two separate titles with equal contents are accepted.
    // `except` is the place where the same object may stand, or -1 for none.
    const int i = IndexOf(ATitulo.get());
    if (i < 0 || i == except) return;
    (void)ATitulo.release();
    throw rtl::Exception("TqvTituloList: o título já está na lista (" + std::to_string(i) + ")");
}

void TqvTituloList::Insert(int Index, std::unique_ptr<TqvTitulo> ATitulo)
{
    // An index equal to Count() is accepted and appends.
    CheckIndex(Index, Count());
    if (!ATitulo) throw rtl::Exception("TqvTituloList: título vazio");
    CheckNotHeld(ATitulo, -1);
    items_.insert(items_.begin() + Index, std::move(ATitulo));
}

TqvTitulo& TqvTituloList::Items(int Index)
{
    CheckIndex(Index, Count() - 1);
    // The list holds pointers, so the reference survives insertions and removals of other titles;
    // it ends when this title is removed or replaced.
    return *items_[static_cast<size_t>(Index)];
}

const TqvTitulo& TqvTituloList::Items(int Index) const
{
    CheckIndex(Index, Count() - 1);
    return *items_[static_cast<size_t>(Index)];
}

void TqvTituloList::SetItems(int Index, std::unique_ptr<TqvTitulo> ATitulo)
{
    CheckIndex(Index, Count() - 1);
    if (!ATitulo) throw rtl::Exception("TqvTituloList: título vazio");
    CheckNotHeld(ATitulo, Index);
    auto& slot = items_[static_cast<size_t>(Index)];
    // Moving the pointer onto itself would delete the title as the slot's old value and leave the
    // slot pointing at freed memory.
    if (slot.get() == ATitulo.get()) {
        (void)ATitulo.release(); // the same object: already owned here
        return;
    }
    // Destroys the title that was in the slot, so references to it end here.
    slot = std::move(ATitulo);
}

int TqvTituloList::IndexOf(const TqvTitulo* ATitulo) const
{
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == ATitulo) return static_cast<int>(i);
    }
    return -1;
}

// Destroys the title, so the caller's pointer is no longer valid after a hit. Returns the index it
// had, or -1 if the list does not hold it; later titles move down by one.
int TqvTituloList::Remove(const TqvTitulo* ATitulo)
{
    const int i = IndexOf(ATitulo);
    if (i >= 0) items_.erase(items_.begin() + i);
    return i;
}

// Unlike Remove, which answers -1 for a title it cannot find, a bad index raises an exception.
void TqvTituloList::Delete(int Index)
{
    CheckIndex(Index, Count() - 1);
    items_.erase(items_.begin() + Index);
}

} // namespace billing
