#pragma once

#include <optional>
#include <string>

namespace rarezaru::shell::gtk {

// The web process runs inside bubblewrap. Where the system refuses bubblewrap its namespaces
// (some containers, distributions that restrict unprivileged user namespaces, a root that is not a
// mount point), WebKit does not report it: the web process never starts and the program dies on a
// trap. So the same namespaces are tried once before the first web process, with a program that
// does nothing. Nothing when they can be made; otherwise what went wrong, in bubblewrap's words.
std::optional<std::string> sandbox_unavailable(const std::string& bubblewrap);

// The message for a user whose system cannot run the sandbox: the cause and the ways out.
std::string sandbox_unavailable_message(const std::string& cause);

}  // namespace rarezaru::shell::gtk
