/*
 * Imitates a remote JSON API under /api so that tests can choose its answers and inspect what was
 * sent. GET, POST and PUT all end in Handle, which records the request and then picks a reply: one
 * registered with On, the built-in login, the Otherwise reply, or a 404. A wrong token overrides
 * that choice with a 401, except on the login itself. Tests change replies while server threads
 * read them, so mutex_ guards the replies and the recorded requests.
 */
#include "niceplanet_stub.h"

#include "fuzz_seeds.h"

#include "db/query.h"

#include <nlohmann/json.hpp>

namespace stubs {

// The server's constructor reads *ca_, so ca_ has to be declared before server_: members are
// initialised in declaration order. The conditional builds the server directly in place, as
// LoopbackServer cannot be copied.
NicePlanetStub::NicePlanetStub(bool https)
    : ca_(https ? std::make_unique<TestCa>() : nullptr), server_(https ? LoopbackServer(*ca_) : LoopbackServer())
{
    auto& s = server_.Server();
    // The captured group leaves out the prefix: /api/autenticacao is handled as /autenticacao.
    // Paths given to On, Forget and Requests must be written without /api.
    s.Get(R"(/api(/.*))",
          [this](const httplib::Request& req, httplib::Response& res) { Handle("GET", req, res, nullptr); });
    // Taking a ContentReader makes Handle read the body itself, which lets it keep multipart parts
    // separate.
    s.Post(R"(/api(/.*))", [this](const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader) { Handle("POST", req, res, &reader); });
    s.Put(R"(/api(/.*))", [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) { Handle("PUT", req, res, &reader); });
    server_.Start();
}

// The route handlers hold this, so the server is stopped before any member is destroyed.
NicePlanetStub::~NicePlanetStub() { server_.Stop(); }

void NicePlanetStub::On(const std::string& method, const std::string& path, Reply reply)
{
    // The body is kept as a fuzz seed here, before reply is moved into the map.
    fuzzseeds::Keep("monitoramento", reply.body);
    std::lock_guard lock(mutex_);
    replies_[{method, path}] = std::move(reply);
}

void NicePlanetStub::On(const std::string& method, const std::string& path, const std::string& jsonBody)
{
    Reply reply;
    reply.body = jsonBody;
    On(method, path, std::move(reply));
}

void NicePlanetStub::Forget(const std::string& method, const std::string& path)
{
    std::lock_guard lock(mutex_);
    replies_.erase({method, path});
}

void NicePlanetStub::Otherwise(Reply reply)
{
    std::lock_guard lock(mutex_);
    otherwise_ = std::move(reply);
}

void NicePlanetStub::Reset()
{
    std::lock_guard lock(mutex_);
    replies_.clear();
    otherwise_.reset();
    received_.clear();
}

std::vector<NicePlanetStub::Received> NicePlanetStub::Requests() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so a test can walk through it while new requests arrive.
    return received_;
}

std::vector<NicePlanetStub::Received> NicePlanetStub::Requests(const std::string& method, const std::string& path) const
{
    std::vector<Received> out;
    // The lock is taken inside Requests(), so this overload does not take it again.
    for (auto& r : Requests())
        if (r.method == method && r.path == path) out.push_back(r);
    return out;
}

void NicePlanetStub::ClearRequests()
{
    std::lock_guard lock(mutex_);
    received_.clear();
}

// Both outcomes leave the HTTP status at the default of Reply; a refused login shows only in the
// body's status field.
NicePlanetStub::Reply NicePlanetStub::Authenticate(const std::string& body) const
{
    Reply reply;
    // With exceptions turned off, malformed JSON gives a value that is not an object. text() then
    // returns empty strings, as it does for fields that are missing or not strings.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    const auto text = [&](const char* name) {
        return json.is_object() && json.contains(name) && json[name].is_string() ? json[name].get<std::string>()
                                                                                 : std::string();
    };
    if (text("email") == kEmail && text("senha") == kSenha && text("dominio") == kDominio)
        reply.body = nlohmann::ordered_json{{"status", "success"}, {"X-Token", kToken}, {"validade", 3600}}.dump();
    else reply.body = nlohmann::ordered_json{{"status", "error"}, {"message", "Usuário ou senha inválidos."}}.dump();
    return reply;
}

void NicePlanetStub::Handle(const std::string& method, const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader* reader)
{
    Received got;
    got.method = method;
    got.path = req.matches[1];
    // target keeps the query string while path does not, so Requests finds a call by path whatever
    // its query was.
    got.target = req.target;
    got.contentType = req.get_header_value("Content-Type");
    if (req.has_header("X-Token")) got.token = req.get_header_value("X-Token");
    if (reader) {
        if (req.is_multipart_form_data()) {
            (*reader)(
                [&](const httplib::MultipartFormData& part) {
                    got.parts.push_back({part.name, {}, part.filename, part.content_type});
                    return true;
                },
                [&](const char* data, size_t size) {
                    // A part's header arrives before its data, and the data may come in several
                    // pieces, so each piece is appended to the latest part.
                    got.parts.back().value.append(data, size);
                    return true;
                });
        } else {
            (*reader)([&](const char* data, size_t size) {
                got.body.append(data, size);
                return true;
            });
        }
    }

    std::optional<Reply> reply;
    {
        std::lock_guard lock(mutex_);
        // Recording comes before the token check, so refused requests are listed too.
        received_.push_back(got);
        auto it = replies_.find({method, got.path});
        // The reply is copied so that it can be sent after the lock is released, even if a test
        // calls Reset meanwhile.
        if (it != replies_.end()) reply = it->second;
    }
    const bool authentication = method == "POST" && got.path == "/autenticacao";
    if (!reply && authentication) reply = Authenticate(got.body);
    if (!reply) {
        std::lock_guard lock(mutex_);
        reply = otherwise_;
    }
    // This also replaces a reply registered with On, so a test sees its own reply only when the
    // request carries kToken.
    if (!authentication && got.token != kToken) {
        reply = Reply{401, R"({"status":"error","message":"Token inválido."})"};
    }
    if (!reply) reply = Reply{404, R"({"status":"error","message":"Recurso inexistente."})"};

    res.status = reply->status;
    // For a 10-byte body the response announces 74 bytes, and the provider gives up without
    // sending one.
    if (reply->drop) {
        // Promises a body and closes the connection instead of sending it.
        res.set_content_provider(reply->body.size() + 64, reply->contentType,
                                 [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
    }
    res.set_content(reply->body, reply->contentType);
}

// Stores the same constants that Authenticate compares, so a login with these settings succeeds.
// The SMGEO row must already exist, since an UPDATE does not create it.
void ConfigureIntegration(const std::string& databaseName, const NicePlanetStub& stub)
{
    db::Query q(databaseName);
    q.SQL().Add("UPDATE vorda_mat.integracao_api");
    q.SQL().Add("   SET url = :url, usuario = :usuario, senha = :senha, dominio = :dominio");
    q.SQL().Add(" WHERE nome = 'SMGEO'");
    q.ParamByName("url").setAsString(stub.BaseUrl());
    q.ParamByName("usuario").setAsString(NicePlanetStub::kEmail);
    q.ParamByName("senha").setAsString(NicePlanetStub::kSenha);
    q.ParamByName("dominio").setAsString(NicePlanetStub::kDominio);
    q.ExecSQL();
}

} // namespace stubs
