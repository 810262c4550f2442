/*
 * Prepares the block that calls the log procedure; tNicePlanetAPI::GravaLog binds its parameters
 * by these names and runs it.
 */
#include "property/U_DataModuleVelmarixAPI.h"

#include "services/U_Datamodule_Library.h"

TDMVelmarixAPI::TDMVelmarixAPI() : Q_InsereLog(kDatabaseName)
{
    auto& sql = Q_InsereLog.SQL();
    sql.Add("BEGIN");
    // The nine arguments are passed by position, so their order has to follow the procedure's own
    // parameter list.
    sql.Add("  vorda_mat.pkg_integracao_log.inserir_log(:p_id_integracao_recurso,");
    sql.Add("                                           :p_identificador,");
    sql.Add("                                           :p_chave,");
    sql.Add("                                           :p_situacao,");
    sql.Add("                                           :p_jsonEnvio,");
    sql.Add("                                           :p_jsonRetorno,");
    sql.Add("                                           :p_mensagemRetorno,");
    sql.Add("                                           :p_resolve_pendencia,");
    sql.Add("                                           :p_id_velmarixapi_contingencia);");
    sql.Add("END;");
}
