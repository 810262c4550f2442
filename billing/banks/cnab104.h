#pragma once
#include "arquivos.h"

namespace billing::banks {

// Bank 104 writes CNAB240 or CNAB400 by the batch's layout (false, nothing written, for
// another layout) and reads either by the length of the return file's first line.
bool GerarRemessa104(TqvCobranca& ACobranca, rtl::TStringList& Remessa);
bool LerRetorno104(TqvCobranca& ACobranca, rtl::TStringList& Retorno);

} // namespace billing::banks
