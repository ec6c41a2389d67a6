/* With svcctl.c, the only files that include Samba's headers (they are C only). */
#include "rpc/shim/shim.h"

#include <arpa/inet.h>
#include <ctype.h>
#include <dlfcn.h>
#include <stdbool.h>
#include <string.h>

#include <talloc.h>
/* For tevent_loop_allow_nesting(), which Samba's own contexts use too. */
#define TEVENT_DEPRECATED 1
#include <tevent.h>
#include <util/debug.h>
#include <dcerpc.h>
#include <credentials.h>
#include <param.h>

/* Exported by libndr-standard; its generated headers are not installed. */
extern const struct ndr_interface_table ndr_table_winreg;
extern const struct ndr_interface_table ndr_table_initshutdown;
extern const struct ndr_interface_table ndr_table_srvsvc;
extern const struct ndr_interface_table ndr_table_svcctl;

/* dcerpc_pipe_connect_b_send() reports through a composite_context, whose
 * definition Samba does not install. Its layout has not changed since 2005;
 * we only set the completion callback and read nothing else. */
enum composite_state { COMPOSITE_STATE_INIT, COMPOSITE_STATE_IN_PROGRESS, COMPOSITE_STATE_DONE, COMPOSITE_STATE_ERROR };
struct composite_context {
    enum composite_state state;
    void* private_data;
    NTSTATUS status;
    struct tevent_context* event_ctx;
    struct {
        void (*fn)(struct composite_context*);
        void* private_data;
    } async;
    bool used_wait;
};

struct shim_loop {
    struct tevent_context* ev;
    /* Settings are the same for every connection made alike, and making them costs
     * more than the rest of a connect's own work: one set per kind, kept. */
    struct loadparm_context* lp[8];
};

struct shim_pipe {
    struct dcerpc_pipe* pipe;
    /* The pipe's SMB session keeps using both; the settings are the loop's. */
    struct loadparm_context* lp;
    struct cli_credentials* creds;
};

struct shim_connect {
    shim_loop* loop;
    unsigned call_timeout_ms;
    bool anonymous; /* no account given and no ticket found */
    struct composite_context* composite;
    struct tevent_timer* timer;
    shim_pipe* pipe;
    shim_connect_done_fn done;
    void* ctx;
};

struct shim_call {
    shim_call_done_fn done;
    void* ctx;
};

static void quiet_debug(void* private_ptr, int level, const char* msg)
{
    (void)private_ptr;
    (void)level;
    (void)msg;
}

/* A tool prints nothing of Samba's own: no "no network interfaces" warning.
 * The debug functions live in a private Samba library whose symbol versions
 * change with every Samba build, so they are looked up, not linked. */
static void silence_samba(void)
{
    typedef void (*set_callback_fn)(void*, debug_callback_fn);
    typedef void (*set_level_fn)(size_t, int);
    set_callback_fn set_callback = (set_callback_fn)dlsym(RTLD_DEFAULT, "debug_set_callback");
    set_level_fn set_level = (set_level_fn)dlsym(RTLD_DEFAULT, "debuglevel_set_class");
    if (set_callback != NULL) {
        set_callback(NULL, quiet_debug);
    }
    if (set_level != NULL) {
        set_level(DBGC_ALL, 0);
    }
}

shim_loop* shim_loop_new(void)
{
    shim_loop* loop = talloc_zero(NULL, shim_loop);
    if (loop == NULL) {
        return NULL;
    }
    silence_samba();
    dcerpc_init();
    loop->ev = tevent_context_init(loop);
    if (loop->ev == NULL) {
        talloc_free(loop);
        return NULL;
    }
    /* Samba's Kerberos code asks the KDC for a ticket from inside a session setup by
     * running this loop again, as its own event contexts allow. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    tevent_loop_allow_nesting(loop->ev);
#pragma GCC diagnostic pop
    return loop;
}

void shim_loop_free(shim_loop* loop)
{
    talloc_free(loop);
}

struct watch_state {
    shim_wake_fn fn;
    void* ctx;
};

static void watch_handler(struct tevent_context* ev, struct tevent_fd* fde, uint16_t flags, void* private_data)
{
    struct watch_state* state = private_data;
    (void)ev;
    (void)fde;
    (void)flags;
    state->fn(state->ctx);
}

int shim_loop_watch(shim_loop* loop, int fd, shim_wake_fn fn, void* ctx)
{
    struct watch_state* state = talloc_zero(loop, struct watch_state);
    if (state == NULL) {
        return -1;
    }
    state->fn = fn;
    state->ctx = ctx;
    if (tevent_add_fd(loop->ev, state, fd, TEVENT_FD_READ, watch_handler, state) == NULL) {
        talloc_free(state);
        return -1;
    }
    return 0;
}

int shim_loop_once(shim_loop* loop)
{
    return tevent_loop_once(loop->ev);
}

static const struct ndr_interface_table* table_for(enum shim_interface iface, const char** endpoint)
{
    switch (iface) {
    case SHIM_IFACE_WINREG:
        *endpoint = "\\pipe\\winreg";
        return &ndr_table_winreg;
    case SHIM_IFACE_INITSHUTDOWN:
        *endpoint = "\\pipe\\InitShutdown";
        return &ndr_table_initshutdown;
    case SHIM_IFACE_SRVSVC:
        *endpoint = "\\pipe\\srvsvc";
        return &ndr_table_srvsvc;
    case SHIM_IFACE_SVCCTL:
        *endpoint = "\\pipe\\svcctl";
        return &ndr_table_svcctl;
    }
    return NULL;
}

/* A loadparm context of our own: no smb.conf is read, only what we set. Shared by
 * the loop's connections of the same kind, and never changed once made. */
static struct loadparm_context* make_lp(shim_loop* loop, const shim_connect_params* params)
{
    const unsigned kind
        = (params->require_signing ? 1u : 0u) | (params->seal_if_offered ? 2u : 0u) | (params->use_kerberos ? 4u : 0u);
    if (loop->lp[kind] != NULL) {
        return loop->lp[kind];
    }
    struct loadparm_context* lp = loadparm_init(loop);
    const char* signing = params->require_signing ? "required" : "desired";
    if (lp == NULL) {
        return NULL;
    }
    if (!lpcfg_set_cmdline(lp, "client signing", signing) || !lpcfg_set_cmdline(lp, "client ipc signing", signing)
        || !lpcfg_set_cmdline(lp, "client smb encrypt", params->seal_if_offered ? "desired" : "if_required")
        || !lpcfg_set_cmdline(lp, "client min protocol", "SMB2_02")
        /* Direct SMB only: the NetBIOS session service on 139 is a legacy
         * fallback that doubles the wait for a silent host. */
        || !lpcfg_set_cmdline(lp, "smb ports", "445")
        || !lpcfg_set_cmdline(lp, "client use kerberos", params->use_kerberos ? "desired" : "off")) {
        talloc_free(lp);
        return NULL;
    }
    loop->lp[kind] = lp;
    return lp;
}

/* Samba's copy of the password is freed without being cleared: clear it first. */
static int wipe_secret(char* secret)
{
    explicit_bzero(secret, talloc_get_size(secret));
    return 0;
}

static void mark_hash_secret(const void* ptr, int depth, int max_depth, int is_ref, void* private_data)
{
    (void)depth;
    (void)max_depth;
    (void)private_data;
    /* The NT hash Samba derives for NTLM lives on below the connection, then is freed
     * unwiped. */
    if (!is_ref && strcmp(talloc_get_name(ptr), "struct samr_Password") == 0) {
        talloc_set_destructor(discard_const_p(char, ptr), wipe_secret);
    }
}

static void wipe_hash(const void* ptr, int depth, int max_depth, int is_ref, void* private_data)
{
    (void)depth;
    (void)max_depth;
    (void)private_data;
    if (!is_ref && strcmp(talloc_get_name(ptr), "struct samr_Password") == 0) {
        explicit_bzero(discard_const_p(char, ptr), talloc_get_size(ptr));
    }
}

/* Once the session is set up, neither the password nor its hash is used again, but the
 * connection keeps its credentials object until it is freed, which may be never when
 * the program ends with calls in flight: clear both in place now. */
static void forget_secrets(shim_pipe* pipe)
{
    const char* stored = cli_credentials_get_password(pipe->creds);
    if (stored != NULL) {
        explicit_bzero(discard_const_p(char, stored), strlen(stored));
    }
    talloc_report_depth_cb(pipe, 0, -1, wipe_hash, NULL);
}

/* Frees a tree that may hold the password or its hash, clearing those first. */
static void free_wiping_secrets(void* tree)
{
    if (tree != NULL) {
        talloc_report_depth_cb(tree, 0, -1, mark_hash_secret, NULL);
    }
    talloc_free(tree);
}

static bool is_address(const char* host)
{
    struct in6_addr v6;
    struct in_addr v4;
    return inet_pton(AF_INET, host, &v4) == 1 || inet_pton(AF_INET6, host, &v6) == 1;
}

static struct cli_credentials* make_creds(TALLOC_CTX* mem,
                                          struct tevent_context* ev,
                                          struct loadparm_context* lp,
                                          const shim_connect_params* params,
                                          bool* anonymous)
{
    struct cli_credentials* creds = cli_credentials_init(mem);
    if (creds == NULL || !cli_credentials_set_conf(creds, lp)) {
        return NULL;
    }
    if (params->user != NULL && params->user[0] != '\0') {
        const char* domain = params->domain ? params->domain : "";
        if (!cli_credentials_set_username(creds, params->user, CRED_SPECIFIED)
            || !cli_credentials_set_domain(creds, domain, CRED_SPECIFIED)
            || !cli_credentials_set_password(creds, params->password ? params->password : "", CRED_SPECIFIED)) {
            return NULL;
        }
        /* A DNS domain names the Kerberos realm: with it the password gets a ticket
         * first, and NTLM is only the fallback a domain may refuse. */
        if (strchr(domain, '.') != NULL) {
            char* realm = talloc_strdup(creds, domain);
            if (realm == NULL) {
                return NULL;
            }
            for (char* c = realm; *c != '\0'; ++c) {
                *c = (char)toupper((unsigned char)*c);
            }
            if (!cli_credentials_set_realm(creds, realm, CRED_SPECIFIED)) {
                return NULL;
            }
        }
        /* The stored copy itself, not a duplicate. */
        const char* stored = cli_credentials_get_password(creds);
        if (stored != NULL) {
            talloc_set_destructor(discard_const_p(char, stored), wipe_secret);
        }
        return creds;
    }
    /* Our own identity: a Kerberos ticket when there is one, else anonymous. */
    cli_credentials_guess(creds, lp);

    {
        struct ccache_container* ccc = NULL;
        const char* error = NULL;
        enum credentials_obtained ticket = CRED_UNINITIALISED;
        const bool have_ccache = cli_credentials_get_ccache(creds, ev, lp, &ccc, &error) == 0;
        /* An empty cache still "opens"; a ticket in it names its principal. */
        talloc_free(cli_credentials_get_principal_and_obtained(creds, creds, &ticket));
        /* A ticket names a computer, never an address: for an address it is no
         * credential at all. */
        if ((!have_ccache || ticket < CRED_GUESS_FILE || is_address(params->host))
            && cli_credentials_get_password(creds) == NULL) {
            cli_credentials_set_anonymous(creds);
            *anonymous = true;
        }
    }
    return creds;
}

static void connect_finish(shim_connect* request, NTSTATUS status, shim_pipe* pipe)
{
    /* Last statement: the owner may free the request inside done. */
    request->done(request->ctx, NT_STATUS_V(status), pipe);
}

/* What a target answers a session it will not take from nobody, signing included. */
static bool refused_as_nobody(NTSTATUS status)
{
    switch (NT_STATUS_V(status)) {
    case 0xC000006D: /* LOGON_FAILURE */
    case 0xC0000022: /* ACCESS_DENIED */
    case 0xC00000CA: /* NETWORK_ACCESS_DENIED */
    case 0xC0000064: /* NO_SUCH_USER */
    case 0xC000006A: /* WRONG_PASSWORD */
    case 0xC000A013: /* no session key to sign with */
        return true;
    }
    return false;
}

static void connect_done(struct composite_context* composite)
{
    shim_connect* request = composite->async.private_data;
    struct dcerpc_pipe* dcerpc = NULL;
    NTSTATUS status = dcerpc_pipe_connect_b_recv(composite, request->pipe, &dcerpc);
    shim_pipe* pipe = NULL;

    request->composite = NULL; /* freed by the recv */
    TALLOC_FREE(request->timer);
    /* Refused as nobody: say that there was nobody to act as, not a wrong password. */
    if (request->anonymous && refused_as_nobody(status)) {
        status = NT_STATUS_NO_SUCH_LOGON_SESSION;
    }
    if (NT_STATUS_IS_OK(status)) {
        pipe = talloc_steal(request->loop, request->pipe);
        pipe->pipe = dcerpc;
        request->pipe = NULL;
        forget_secrets(pipe);
        if (request->call_timeout_ms != 0) {
            /* Whole seconds, a little after the caller's own deadline: the caller
             * reports first, then Samba drops the stalled connection. */
            dcerpc_binding_handle_set_timeout(dcerpc->binding_handle, request->call_timeout_ms / 1000 + 2);
        }
    }
    connect_finish(request, status, pipe);
}

static void connect_timeout(struct tevent_context* ev, struct tevent_timer* te, struct timeval now, void* private_data)
{
    shim_connect* request = private_data;
    (void)ev;
    (void)te;
    (void)now;
    request->timer = NULL; /* tevent frees a timer that fired */
    /* Dropping the composite closes its socket and drops every pending step. */
    TALLOC_FREE(request->composite);
    connect_finish(request, NT_STATUS_IO_TIMEOUT, NULL);
}

shim_connect*
shim_connect_send(shim_loop* loop, const shim_connect_params* params, shim_connect_done_fn done, void* ctx)
{
    shim_connect* request;
    struct dcerpc_binding* binding = NULL;
    const char* endpoint = NULL;
    const struct ndr_interface_table* table = table_for(params->iface, &endpoint);

    if (table == NULL || params->host == NULL) {
        return NULL;
    }
    request = talloc_zero(loop, shim_connect);
    if (request == NULL) {
        return NULL;
    }
    request->loop = loop;
    request->call_timeout_ms = params->call_timeout_ms;
    request->done = done;
    request->ctx = ctx;
    request->pipe = talloc_zero(request, shim_pipe);
    if (request->pipe == NULL) {
        goto fail;
    }
    request->pipe->lp = make_lp(loop, params);
    if (request->pipe->lp == NULL) {
        goto fail;
    }
    request->pipe->creds = make_creds(request->pipe, loop->ev, request->pipe->lp, params, &request->anonymous);
    if (request->pipe->creds == NULL) {
        goto fail;
    }

    /* Built field by field: a host name never becomes part of a binding string. */
    if (!NT_STATUS_IS_OK(dcerpc_parse_binding(request, "ncacn_np:", &binding))
        || !NT_STATUS_IS_OK(dcerpc_binding_set_string_option(
            binding, "host", params->address != NULL && params->address[0] != '\0' ? params->address : params->host))
        || !NT_STATUS_IS_OK(dcerpc_binding_set_string_option(binding, "target_hostname", params->host))
        || !NT_STATUS_IS_OK(dcerpc_binding_set_string_option(binding, "endpoint", endpoint))
        || !NT_STATUS_IS_OK(dcerpc_binding_set_flags(binding, DCERPC_SMB2, 0))) {
        goto fail;
    }

    if (params->timeout_ms != 0) {
        request->timer = tevent_add_timer(
            loop->ev,
            request,
            tevent_timeval_current_ofs(params->timeout_ms / 1000, (params->timeout_ms % 1000) * 1000),
            connect_timeout,
            request);
        if (request->timer == NULL) {
            goto fail;
        }
    }
    request->composite
        = dcerpc_pipe_connect_b_send(request, binding, table, request->pipe->creds, loop->ev, request->pipe->lp);
    if (request->composite == NULL) {
        goto fail;
    }
    /* An early failure is reported from the loop by Samba's own trigger. */
    request->composite->async.fn = connect_done;
    request->composite->async.private_data = request;
    return request;

fail:
    talloc_free(request);
    return NULL;
}

void shim_connect_free(shim_connect* request)
{
    if (request == NULL) {
        return;
    }
    if (request->composite != NULL) {
        free_wiping_secrets(request->composite);
        request->composite = NULL;
    }
    free_wiping_secrets(request);
}

static void call_done(struct tevent_req* req)
{
    struct shim_call* call = tevent_req_callback_data(req, struct shim_call);
    uint8_t* out = NULL;
    size_t out_len = 0;
    uint32_t out_flags = 0;
    NTSTATUS status = dcerpc_binding_handle_raw_call_recv(req, call, &out, &out_len, &out_flags);

    TALLOC_FREE(req);
    /* Our stubs are little-endian NDR only. */
    if (NT_STATUS_IS_OK(status) && (out_flags & LIBNDR_FLAG_BIGENDIAN)) {
        status = NT_STATUS_RPC_BAD_STUB_DATA;
    }
    call->done(
        call->ctx, NT_STATUS_V(status), NT_STATUS_IS_OK(status) ? out : NULL, NT_STATUS_IS_OK(status) ? out_len : 0);
    talloc_free(call);
}

uint32_t
shim_call_send(shim_pipe* pipe, uint16_t opnum, const uint8_t* in, size_t in_len, shim_call_done_fn done, void* ctx)
{
    struct shim_call* call = talloc_zero(pipe, struct shim_call);
    uint8_t* copy;
    struct tevent_req* req;

    if (call == NULL) {
        return NT_STATUS_V(NT_STATUS_NO_MEMORY);
    }
    call->done = done;
    call->ctx = ctx;
    /* Samba may queue the request: the stub must live as long as the call. */
    copy = talloc_memdup(call, in, in_len > 0 ? in_len : 1);
    if (copy == NULL) {
        talloc_free(call);
        return NT_STATUS_V(NT_STATUS_NO_MEMORY);
    }
    req = dcerpc_binding_handle_raw_call_send(
        call, pipe->pipe->conn->event_ctx, pipe->pipe->binding_handle, NULL, opnum, 0, copy, in_len);
    if (req == NULL) {
        talloc_free(call);
        return NT_STATUS_V(NT_STATUS_NO_MEMORY);
    }
    tevent_req_set_callback(req, call_done, call);
    return 0;
}

int shim_pipe_encrypted(shim_pipe* pipe)
{
    return dcerpc_transport_encrypted(pipe->pipe) ? 1 : 0;
}

void shim_pipe_free(shim_pipe* pipe)
{
    free_wiping_secrets(pipe);
}
