#include "bankmodule.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

BankClass TqvBanco237()
{
    return CriarClasseBanco({"237", "BRADESCO S.A.", DigitoBradesco, CampoLivreBradesco, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
