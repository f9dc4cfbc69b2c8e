#!/bin/bash
# Runs `transport_bench --ssh` against a private sshd on loopback (as root):
# its own host key, configuration and authorised key in a scratch folder, the
# account zvssh, the client's HOME in the scratch folder. Nothing of the
# system's sshd is touched.
#   tools/transport_bench/ssh_bench.sh BUILD_DIR [transport_bench options] FILE
set -euo pipefail
build=$1; shift
user=zvssh
dir=$(mktemp -d /tmp/zv_sshbench_XXXXXX); chmod 755 "$dir"
trap '[ -f "$dir/sshd.pid" ] && kill "$(cat "$dir/sshd.pid")"; rm -rf "$dir"' EXIT
mkdir -p /run/sshd "$dir/keys" "$dir/home/.ssh"; chmod 755 /run/sshd
ssh-keygen -q -t ed25519 -N '' -f "$dir/hostkey"
id -u $user >/dev/null 2>&1 || useradd -m -s /bin/bash $user
echo "$user:Zv-ssh-Test-7" | chpasswd
ssh-keygen -q -t ed25519 -N '' -f "$dir/home/.ssh/id_ed25519"
cp "$dir/home/.ssh/id_ed25519.pub" "$dir/keys/$user"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat > "$dir/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $dir/hostkey
PidFile $dir/sshd.pid
AuthorizedKeysFile $dir/keys/%u
UsePAM no
PasswordAuthentication yes
StrictModes no
PrintMotd no
AllowUsers $user
CONF
/usr/sbin/sshd -t -f "$dir/sshd_config"
/usr/sbin/sshd -f "$dir/sshd_config" -E "$dir/log"
for _ in $(seq 100); do [ -f "$dir/sshd.pid" ] && break; sleep 0.05; done
file=${*: -1}
cp "$file" "$dir/stream.vt"; chmod 644 "$dir/stream.vt"
HOME=$dir/home SSH_AUTH_SOCK= "$build/bin/transport_bench" --ssh "$user@127.0.0.1:$port" "${@:1:$#-1}" "$dir/stream.vt"
