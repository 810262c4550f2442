#pragma once
// The host-database texts from which the meat-traceability document is built: the company's
// SafeTrace parameters, the date window of a shipping manifest, the orders for SafeTrace
// customers, the box records (file code 2) and slaughter records (file code 1) of an order,
// the raw-material slaughter date of a batch, and the database links of the plants the raw
// material came from.
//
// Dates and times travel as "YYYY-MM-DD HH24:MI:SS UTC", dates alone as "YYYY-MM-DD UTC", both
// empty when there is none; weights with a point, three decimals and commas between thousands.
#include <string>

namespace UConsultasSafeTrace {

// :CODIGO_EMPRESA. The row holds the service account's password: never log it.
extern const char* const SqlParametrosSafeTrace;
// :SEQUENCIAL_ROMANEIO.
extern const char* const SqlPeriodoSafeTrace;
// :SEQUENCIAL_ROMANEIO, :SEQUENCIAL_PEDIDO (0: every order of the manifest).
extern const char* const SqlPedidosSafeTrace;
// :SEQUENCIAL_PEDIDO.
extern const char* const SqlArquivoCaixasSafeTrace;
// Ends with a condition its caller completes by appending more. Only fixed text may be
// appended (a database link through SufixoDbLink); every value goes in as a bind parameter.
extern const char* const SqlArquivoAbateSafeTrace;
// :ID_LOTE_ENTRADA.
extern const char* const SqlIntMateriaPrimaSafeTrace;
// The count of slaughter records, its caller appending what follows the table name: as above,
// only fixed text (a database link through SufixoDbLink, a WHERE with bind parameters).
extern const char* const SqlContaRegistroAbate;
// :SEQUENCIAL_PEDIDO.
extern const char* const SqlDbLinksPedido;

// The text that follows a table name to reach it through a database link read from the
// host's table ("@" and the link). Raises rtl::Exception when the name is not a plain
// identifier (letters, digits, "_", "$", "#", dot-separated parts), so that nothing read from
// the database can change what a statement does.
std::string SufixoDbLink(const std::string& DbLink);

} // namespace UConsultasSafeTrace
