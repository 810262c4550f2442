#pragma once
// The host-database texts that feed the trip-monitoring service: the company's monitoring
// parameters, and for one shipping manifest (romaneio) the trip, its deliveries, the invoices of
// a delivery and the items of an invoice. Each data query's column aliases are the names of the
// members they fill (Viagem, Entrega, NotaFiscal, Item), in upper case with an underscore
// between words; the links to the next query and the row count QTDE_REG fill none.
namespace UConsultasRavex {

// :codigo_empresa. The row holds the service account's password: never log it.
extern const char* const SqlParametrosMonitoramento;
// :sequencial_romaneio. One row, or none when the company has no parameters row (no trip
// monitoring set up), no sales region, or no postal code or city.
extern const char* const SqlViagem;
// :sequencial_romaneio. One row per delivery, in loading order.
extern const char* const SqlEntregasViagem;
// :sequencial_romaneio, :sequencial_local_entrega, :codigo_cliente (from one row of
// SqlEntregasViagem; a delivery without a place has place 0 and takes its customer's orders).
extern const char* const SqlNotasFiscaisEntrega;
// :SEQUENCIAL_NOTA_SAIDA (sequencial_nota_saida of SqlNotasFiscaisEntrega).
extern const char* const SqlItensNotaFiscal;

} // namespace UConsultasRavex
