/*
 * Maps an error code to its Windows-style message text through a constant table that is sorted at
 * compile time and searched by binary search. The table is the only state and is a constexpr
 * array, so lookups need no locking and allocate nothing. Each text ends in a carriage return and
 * line feed, as Windows message text does, and a code with no row gives an empty view.
 */
#include "platform/linux/SystemMessages.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tollmere::platform {
namespace {

// One table row; text views a string literal, so it lives for the whole program and a view handed
// to a caller never dangles.
struct Entry {
    std::uint32_t code;
    std::string_view text;
};

// Every code this layer or the registry client can produce, sorted by code.
constexpr std::array kMessages = std::to_array<Entry>({
    {0, "The operation completed successfully.\r\n"},
    {2, "The system cannot find the file specified.\r\n"},
    {5, "Access is denied.\r\n"},
    {6, "The handle is invalid.\r\n"},
    {8, "Not enough memory resources are available to process this command.\r\n"},
    {19, "The media is write protected.\r\n"},
    {50, "The request is not supported.\r\n"},
    {51,
     "Windows cannot find the network path. Verify that the network path is correct and the destination "
     "computer is not busy or turned off. If Windows still cannot find the network path, contact your "
     "network administrator.\r\n"},
    {53, "The network path was not found.\r\n"},
    {58, "The specified server cannot perform the requested operation.\r\n"},
    {59, "An unexpected network error occurred.\r\n"},
    {64, "The specified network name is no longer available.\r\n"},
    {65, "Network access is denied.\r\n"},
    {67, "The network name cannot be found.\r\n"},
    {86, "The specified network password is not correct.\r\n"},
    {87, "The parameter is incorrect.\r\n"},
    {109, "The pipe has been ended.\r\n"},
    {120, "This function is not supported on this system.\r\n"},
    {121, "The semaphore timeout period has expired.\r\n"},
    {122, "The data area passed to a system call is too small.\r\n"},
    {123, "The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {124, "The system call level is not correct.\r\n"},
    {231, "All pipe instances are busy.\r\n"},
    {234, "More data is available.\r\n"},
    {259, "No more data is available.\r\n"},
    {317, "The system cannot find message text for message number 0x%1 in the message file for %2.\r\n"},
    {995, "The I/O operation has been aborted because of either a thread exit or an application request.\r\n"},
    {1008, "An attempt was made to reference a token that does not exist.\r\n"},
    {1018, "Illegal operation attempted on a registry key that has been marked for deletion.\r\n"},
    {1056, "An instance of the service is already running.\r\n"},
    {1058,
     "The service cannot be started, either because it is disabled or because it has no enabled devices associated "
     "with it.\r\n"},
    {1060, "The specified service does not exist as an installed service.\r\n"},
    {1062, "The service has not been started.\r\n"},
    {1113, "No mapping for the Unicode character exists in the target multi-byte code page.\r\n"},
    {1115, "A system shutdown is in progress.\r\n"},
    {1200, "The specified device name is invalid.\r\n"},
    {1203,
     "The network path was either typed incorrectly, does not exist, or the network provider is not "
     "currently available. Please try retyping the path or contact your network administrator.\r\n"},
    {1204, "The specified network provider name is invalid.\r\n"},
    {1207, "Attempt to enumerate a non-container.\r\n"},
    {1214, "The format of the specified network name is invalid.\r\n"},
    {1219,
     "Multiple connections to a server or shared resource by the same user, using more than one user "
     "name, are not allowed. Disconnect all previous connections to the server or shared resource and "
     "try again.\r\n"},
    {1222, "The network is not present or not started.\r\n"},
    {1223, "The operation was canceled by the user.\r\n"},
    {1231,
     "The network location cannot be reached. For information about network troubleshooting, see "
     "Windows Help.\r\n"},
    {1236, "The network connection was aborted by the local system.\r\n"},
    {1244, "The operation being requested was not performed because the user has not been authenticated.\r\n"},
    {1265,
     "The system cannot contact a domain controller to service the authentication request. Please try "
     "again later.\r\n"},
    {1311, "There are currently no logon servers available to service the logon request.\r\n"},
    {1313, "A specified privilege does not exist.\r\n"},
    {1317, "The specified account does not exist.\r\n"},
    {1326, "The user name or password is incorrect.\r\n"},
    {1327,
     "Account restrictions are preventing this user from signing in. For example: blank passwords "
     "aren't allowed, sign-in times are limited, or a policy restriction has been enforced.\r\n"},
    {1328, "Your account has time restrictions that keep you from signing in right now.\r\n"},
    {1329, "This user isn't allowed to sign in to this computer.\r\n"},
    {1330, "The password for this account has expired.\r\n"},
    {1331, "This user can't sign in because this account is currently disabled.\r\n"},
    {1355, "The specified domain either does not exist or could not be contacted.\r\n"},
    {1359, "An internal error occurred.\r\n"},
    {1385, "Logon failure: the user has not been granted the requested logon type at this computer.\r\n"},
    {1460, "This operation returned because the timeout period expired.\r\n"},
    {1717, "The interface is unknown.\r\n"},
    {1722, "The RPC server is unavailable.\r\n"},
    {1723, "The RPC server is too busy to complete this operation.\r\n"},
    {1726, "The remote procedure call failed.\r\n"},
    {1727, "The remote procedure call failed and did not execute.\r\n"},
    {1728, "A remote procedure call (RPC) protocol error occurred.\r\n"},
    {1733, "The tag is invalid.\r\n"},
    {1734, "The array bounds are invalid.\r\n"},
    {1745, "The procedure number is out of range.\r\n"},
    {1781, "The enumeration value is out of range.\r\n"},
    {1783, "The stub received bad data.\r\n"},
    {1793, "The user's account has expired.\r\n"},
    {1818, "The remote procedure call was cancelled.\r\n"},
    {1820, "A communications failure occurred during a remote procedure call.\r\n"},
    {1821, "The requested authentication level is not supported.\r\n"},
    {1825, "A security package specific error occurred.\r\n"},
    {1907, "The user's password must be changed before signing in.\r\n"},
    {1909, "The referenced account is currently locked out and may not be logged on to.\r\n"},
    {1937, "The authentication failed since NTLM authentication has been disabled.\r\n"},
    {2250, "This network connection does not exist.\r\n"},
    {6118, "The list of servers for this workgroup is not currently available\r\n"},
    {0x8009030E, "No credentials are available in the security package\r\n"},
});

// Checked at compile time because lower_bound needs ascending codes: a row added out of order
// stops the build instead of making lookups miss. The last row's code, above 0x7FFFFFFF, still
// sorts last because code is unsigned.
static_assert(std::ranges::is_sorted(kMessages, {}, &Entry::code));

} // namespace

// Returns the text for code, or an empty view when the table has no row for it, so callers tell
// the two cases apart with empty(). The result points into the table and may be kept for any
// length of time.
std::string_view systemMessageText(std::uint32_t code)
{
    // lower_bound finds the first row whose code is not less than the one asked for, projecting
    // each Entry to its code. Example: code 7 lands on the row for 8.
    const auto* it = std::ranges::lower_bound(kMessages, code, {}, &Entry::code);
    // Reaching the end means the code is larger than every row; a row with a different code means
    // the code falls between two rows, as 7 does. Both cases give the empty view.
    if (it == kMessages.end() || it->code != code)
        return {};
    return it->text;
}

} // namespace tollmere::platform
