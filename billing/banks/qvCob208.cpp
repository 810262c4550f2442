#include "bankmodule.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

BankClass TqvBanco208()
{
    return CriarClasseBanco({"208", "BTG Pactual", DigitoBradesco, CampoLivreBradesco, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
