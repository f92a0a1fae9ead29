#include "shell/linux/sandbox_probe.hpp"

#include <glib.h>

#include <string_view>
#include <vector>

namespace rarezaru::shell::gtk {
namespace {

// What WebKit asks bubblewrap for when it starts its sandboxed processes, around a program that
// exits at once: new process-id, host-name, network and inter-process namespaces (the last for its
// D-Bus proxy, and for the web process under Wayland) and a new root of system folders. No user
// namespace and no cgroup namespace: bubblewrap makes a user namespace only where it needs one to
// set up the others, so where it runs privileged (as root in a container or a chroot, where no user
// namespace can be made) WebKit's sandbox starts all the same, and so must this check. Bubblewrap
// always moves into a new root, which is where a root that is not a mount point fails too.
std::vector<std::string> probe_arguments(const std::string& bubblewrap) {
    return {bubblewrap, "--die-with-parent", "--unshare-pid", "--unshare-uts", "--unshare-net", "--unshare-ipc",
            "--ro-bind", "/usr", "/usr", "--symlink", "usr/lib", "/lib", "--symlink", "usr/lib64", "/lib64",
            "--symlink", "usr/bin", "/bin", "--dev", "/dev", "--proc", "/proc", "--tmpfs", "/tmp", "--", "/usr/bin/true"};
}

std::string first_line(std::string_view text) {
    while (!text.empty() && (text.front() == '\n' || text.front() == ' ')) text.remove_prefix(1);
    return std::string(text.substr(0, text.find('\n')));
}

}  // namespace

std::optional<std::string> sandbox_unavailable(const std::string& bubblewrap) {
    const auto arguments = probe_arguments(bubblewrap);
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    gchar* error_output = nullptr;
    gint status = 0;
    GError* error = nullptr;
    const gboolean started = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr,
                                          nullptr, &error_output, &status, &error);
    if (!started) {
        std::string cause = "the sandbox program " + bubblewrap + " cannot be started (" + error->message + ")";
        g_error_free(error);
        return cause;
    }
    const std::string said = error_output ? first_line(error_output) : std::string();
    g_free(error_output);
    if (g_spawn_check_wait_status(status, nullptr)) return std::nullopt;
    return said.empty() ? "the sandbox program " + bubblewrap + " failed without saying why" : said;
}

std::string sandbox_unavailable_message(const std::string& cause) {
    return "the web view's sandbox cannot start on this system: " + cause +
           ". The page runs in a sandbox of its own namespaces (bubblewrap), which this system does not allow. "
           "Either allow unprivileged user namespaces (the sysctl kernel.unprivileged_userns_clone=1, or "
           "kernel.apparmor_restrict_unprivileged_userns=0 where AppArmor restricts them), or start Rarezaru with RAREZARU_WEB_SANDBOX=off, which "
           "runs the page without the sandbox: a fault in the web engine could then reach everything this user "
           "can read and write.";
}

}  // namespace rarezaru::shell::gtk
