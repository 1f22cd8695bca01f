# Sourced by the scripts for what they share; sets nothing else.

# Parallel jobs for builds and test runs: every core, but at most 8, so a
# large shared machine is not taken whole by one run.
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

# Commands that change the system (apt-get, files under /etc) run through
# sudo unless the script already runs as root.
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
