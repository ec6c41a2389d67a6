// tollmere-browse: lists the network's workgroups, domains and computers for the
// Linux call layer, which starts it and talks to it over a socket on its standard
// input. A process of its own because libsmbclient shares Samba's global state with
// the remote registry client and crashes when two threads use it.
#include <curl/curl.h>
#include <libxml/parser.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "browse/service/RequestLoop.h"
#include "browse/service/Sources.h"

int main(int argc, char** argv)
{
    struct stat input {
    };
    if (argc != 2 || std::strcmp(argv[1], "--serve") != 0 || fstat(0, &input) != 0 || !S_ISSOCK(input.st_mode)) {
        std::fprintf(stderr, "tollmere-browse: started by the program itself, with a socket as standard input\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    // Both libraries set up their globals once, before any thread uses them.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return 1;
    xmlInitParser();
    {
        tollmere::browse::LibsmbclientSource netbios;
        tollmere::browse::ProbeSource discovery;
        tollmere::browse::serveRequests(0, netbios, discovery);
    }
    xmlCleanupParser();
    curl_global_cleanup();
    return 0;
}
