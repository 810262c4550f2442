// The expression filter's criterion check over what a person may type, with the columns of
// the filter's tests. It answers with a problem or none; an exception, a crash, a leak or
// undefined behaviour is a fault.
#include "framework/FilterCriterion.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<std::string> colunas = {"CODIGO", "NOME", "NASCIMENTO", "Distancia KM"};
    (void)framework::CriterionProblem(std::string_view(reinterpret_cast<const char*>(data), size), colunas);
    return 0;
}
