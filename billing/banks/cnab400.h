#pragma once
#include "arquivos.h"
#include "bankmodule.h"

namespace billing::banks {

// The CNAB400 remittance writer and return reader that banks 341 and 653 share; the bank's
// code and name are all that differ.
bool GerarRemessaCnab400(const BancoArquivo& banco, TqvCobranca& ACobranca, rtl::TStringList& Remessa);
bool LerRetornoCnab400(const BancoArquivo& banco, TqvCobranca& ACobranca, rtl::TStringList& Retorno);

// The unit of bank 341 or 653: its own check digit and free field, the shared files.
BancoModulo ModuloCnab400(const BancoArquivo& banco, std::function<CalcularDigitoNossoNumeroFn> digito,
                          std::function<GetCampoLivreCodigoBarraFn> campoLivre,
                          std::function<TextosBoleto(const TqvTitulo&)> formatar);

} // namespace billing::banks
