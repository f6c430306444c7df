#!/usr/bin/env bash
# The Debian package end to end, as root on a machine that may be changed (CI's
# throwaway one): builds it twice from this clone's HEAD (its own version and a
# higher one), lintian without errors, installs it with apt, a real backup of a
# sample database by /opt/vaultrun/Vaultrun, the installed units verified by
# systemd, a database's timers (full runs and recovery points) written by
# Zozedad --agendar (undone by remove and purge), the man pages rendered without
# warnings, the shipped alert rules and dashboard checked, an upgrade that keeps
# an edited CONFIG.ini byte for byte, remove that keeps it and purge that
# deletes it, and every file the programs write beside themselves, and leaves
# the archives.
#   scripts/test-package.sh [SCRATCH_FOLDER]   (default /var/tmp/vaultrun-pacote)
# A package that was installed here before is refused: this would purge it.
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$PWD
[ "$(id -u)" = 0 ] || { echo "run as root (apt-get install, /opt/vaultrun)" >&2; exit 1; }
scratch=${1:-/var/tmp/vaultrun-pacote}
pasta=/opt/vaultrun
inicio=$SECONDS

passo() { printf '\n== %s (%ss)\n' "$*" "$((SECONDS - inicio))"; }
falha() { echo "FAILED: $*" >&2; exit 1; }

if dpkg-query -W -f='${Status}' vaultrun 2>/dev/null | grep -q installed || [ -e "$pasta" ]; then
  falha "$pasta or the vaultrun package is already on this machine; this test installs and purges it"
fi

passo "tools"
scripts/setup-debian.sh
export DEBIAN_FRONTEND=noninteractive
ferramentas=(lintian man-db groff-base systemd ccache)
faltam=()
for p in "${ferramentas[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltam+=("$p")
done
if [ ${#faltam[@]} -gt 0 ]; then
  apt-get install -y --no-install-recommends "${faltam[@]}"
fi
scripts/start-firebird.sh
# The second build differs from the first only in its version: through the
# compiler cache it recompiles one file.
export PATH=/usr/lib/ccache:$PATH

rm -rf "$scratch"
mkdir -p "$scratch"
chmod 755 "$scratch"
# Whatever happens, the machine is left without the package.
limpa() {
  if dpkg-query -W -f='${Status}' vaultrun 2>/dev/null | grep -q 'ok \(installed\|config-files\|half\)'; then
    apt-get purge -y vaultrun >/dev/null 2>&1 || dpkg --purge vaultrun || true
  fi
}
trap limpa EXIT

passo "build the package (HEAD's version and a higher one)"
versao=$(sed -n 's/^project(Vaultrun VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
maior=$versao.1
scripts/build-deb.sh --saida "$scratch/pacotes"
scripts/build-deb.sh --versao "$maior" --saida "$scratch/pacotes-maior"
arquitetura=$(dpkg --print-architecture)
deb=$scratch/pacotes/vaultrun_${versao}_${arquitetura}.deb
deb_maior=$scratch/pacotes-maior/vaultrun_${maior}_${arquitetura}.deb
[ -f "$deb" ] && [ -f "$deb_maior" ] || falha "no package made"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
dpkg-deb -c "$deb" | awk '{print $1, $6, $7, $8}'

passo "lintian"
lintian --fail-on error --display-level '>=warning' "$deb"

passo "install"
apt-get install -y "$deb"
[ -x $pasta/Vaultrun ] && [ -x $pasta/Zozedad ] || falha "programs not in $pasta"
[ "$(stat -c '%a %U' $pasta/CONFIG.ini)" = "600 root" ] || falha "CONFIG.ini is not 0600 root: $(stat -c '%a %U' $pasta/CONFIG.ini)"
[ "$(vaultrun --version)" = "Vaultrun $versao" ] || falha "vaultrun --version: $(vaultrun --version)"
[ "$(zozedad --version)" = "Zozedad $versao" ] || falha "zozedad --version: $(zozedad --version)"
zozedad --mostrar > "$scratch/mostrar.txt"
grep -qx 'GBAK=/usr/bin/gbak' "$scratch/mostrar.txt" || falha "the new CONFIG.ini does not name Debian's gbak"
[ -L /etc/systemd/system/timers.target.wants/vaultrun.timer ] || falha "the timer is not enabled"
[ ! -e /etc/systemd/system/multi-user.target.wants/vaultrun.service ] || falha "the service itself is enabled"
grep -q '^Exec=pkexec /opt/vaultrun/Zozedad$' /usr/share/applications/vaultrun-zozedad.desktop || falha "menu entry"

passo "a run with the fresh defaults fails with its line and ends"
codigo=0
env -u DISPLAY -u WAYLAND_DISPLAY $pasta/Vaultrun || codigo=$?
[ "$codigo" = 1 ] || falha "a run without a database ended with $codigo"
linha=$(tail -n 1 $pasta/registro.txt)
echo "registro.txt: $linha"
[[ $linha == *" - FALHA - "* ]] || falha "no FALHA line: $linha"

passo "a real backup of the sample database by $pasta/Vaultrun"
dados=$scratch/dados
backups=$scratch/backups
mkdir -p "$backups"
# With the service manager the server itself writes the backup and its report.
chown firebird:firebird "$backups"
scripts/make-sample-db.sh "$dados/EXEMPLO.FDB" 2000
echo "$dados/EXEMPLO.FDB" | zozedad --definir Origem
echo "$backups" | zozedad --definir Destino
cp -p $pasta/CONFIG.ini "$scratch/CONFIG.editado"
codigo=0
env -u DISPLAY -u WAYLAND_DISPLAY $pasta/Vaultrun || codigo=$?
linha=$(tail -n 1 $pasta/registro.txt)
echo "registro.txt: $linha"
[ "$codigo" = 0 ] || falha "the backup ended with $codigo"
[[ $linha == *" - OK - "* ]] || falha "no OK line: $linha"
arquivos=("$backups"/EXEMPLO-*.bkp.zip)
[ -f "${arquivos[0]}" ] || falha "no archive in $backups"
unzip -t "${arquivos[0]}"

passo "the installed units"
systemd-analyze verify /lib/systemd/system/vaultrun.service /lib/systemd/system/vaultrun.timer 2>&1 | tee "$scratch/verify.txt"
! grep -qi 'vaultrun' "$scratch/verify.txt" || falha "systemd-analyze verify complains about the units"

passo "each database's timer (Zozedad --agendar)"
[ ! -e /etc/systemd/system/timers.target.wants/vaultrun@Sistema.timer ] || falha "a database's timer is enabled at install"
[ ! -e /etc/systemd/system/timers.target.wants/vaultrun-ponto@Sistema.timer ] || falha "a points' timer is enabled at install"
printf '03:15\n' | $pasta/Zozedad --definir Horario
printf '15\n' | $pasta/Zozedad --definir Incremental
# Without a running systemd the drop-in is written and the commands are told
# (exit 1); with one, they run.
codigo=0
$pasta/Zozedad --agendar | tee "$scratch/agendar.txt" || codigo=$?
if [ -d /run/systemd/system ]; then [ $codigo = 0 ]; else [ $codigo = 1 ]; fi || falha "Zozedad --agendar exited $codigo"
grep -q '^Base Sistema: próxima execução em .* 03:15$' "$scratch/agendar.txt" || falha "--agendar told no next run"
dropin=/etc/systemd/system/vaultrun@Sistema.timer.d/horario.conf
grep -qx 'OnCalendar=\*-\*-\* 03:15:00' $dropin || falha "the drop-in lacks the time: $(cat $dropin)"
dropinPontos=/etc/systemd/system/vaultrun-ponto@Sistema.timer.d/horario.conf
grep -qx 'OnCalendar=\*-\*-\* \*:00/15:00' $dropinPontos || falha "the points' drop-in lacks the interval: $(cat $dropinPontos)"
grep -q '^Base Sistema: pontos de recuperação a cada 15 minutos$' "$scratch/agendar.txt" || falha "--agendar told no points"
systemd-analyze verify /lib/systemd/system/vaultrun@.service /lib/systemd/system/vaultrun@Sistema.timer \
  /lib/systemd/system/vaultrun-ponto@.service /lib/systemd/system/vaultrun-ponto@Sistema.timer 2>&1 \
  | tee "$scratch/verify-banco.txt"
! grep -qi 'vaultrun' "$scratch/verify-banco.txt" || falha "systemd-analyze verify complains about a database's timers"
grep -q '^ExecStart="/opt/vaultrun/Vaultrun" --incremental --banco %i$' /lib/systemd/system/vaultrun-ponto@.service \
  || falha "the points' service does not run Vaultrun --incremental"
# The links `systemctl enable` makes, where no systemd ran it: remove must take them away.
ln -sf /lib/systemd/system/vaultrun@.timer /etc/systemd/system/timers.target.wants/vaultrun@Sistema.timer
ln -sf /lib/systemd/system/vaultrun-ponto@.timer /etc/systemd/system/timers.target.wants/vaultrun-ponto@Sistema.timer

passo "man pages"
for pagina in vaultrun zozedad; do
  arquivo=/usr/share/man/man8/$pagina.8.gz
  [ -f "$arquivo" ] || falha "no $arquivo"
  avisos=$(MANWIDTH=80 man -l "$arquivo" 2>&1 >/dev/null)
  [ -z "$avisos" ] || falha "man -l $arquivo: $avisos"
  avisos=$(zcat "$arquivo" | groff -ww -z -man -t 2>&1)
  [ -z "$avisos" ] || falha "groff -ww $arquivo: $avisos"
done
man -w vaultrun >/dev/null && man -w zozedad >/dev/null

passo "alert rules and dashboard"
exemplos=/usr/share/doc/vaultrun/examples
promtool check rules $exemplos/vaultrun-alertas.yml
/usr/bin/python3 tests/documentacao/confere_painel.py $pasta/Vaultrun $exemplos/vaultrun-grafana.json

passo "upgrade to $maior keeps the edited CONFIG.ini"
# An edit by hand too (a comment line), besides the keys set above.
printf '; editado à mão\r\n' >> $pasta/CONFIG.ini
cp -p $pasta/CONFIG.ini "$scratch/CONFIG.editado"
apt-get install -y "$deb_maior"
[ "$(vaultrun --version)" = "Vaultrun $maior" ] || falha "not upgraded: $(vaultrun --version)"
cmp $pasta/CONFIG.ini "$scratch/CONFIG.editado" || falha "the upgrade changed CONFIG.ini"
[ "$(stat -c %a $pasta/CONFIG.ini)" = 600 ] || falha "the upgrade changed CONFIG.ini's mode"
[ -L /etc/systemd/system/timers.target.wants/vaultrun.timer ] || falha "the upgrade disabled the timer"

passo "remove keeps the settings and the run log"
# What the programs leave beside themselves besides what this test's runs made:
# the runner's state, a restore's reports and the journal of one cut short. Each
# is written here if no run made it, so the purge below must delete it.
escritos=(estado.ini restore.log copia-anterior.log .Zozedad.restauracao)
for f in "${escritos[@]}"; do
  [ -e "$pasta/$f" ] || printf 'escrito pelo teste do pacote\n' > "$pasta/$f"
done
apt-get remove -y vaultrun
[ ! -e $pasta/Vaultrun ] && [ ! -e /usr/bin/vaultrun ] && [ ! -e /lib/systemd/system/vaultrun.timer ] || falha "remove left the programs"
[ ! -e /etc/systemd/system/timers.target.wants/vaultrun@Sistema.timer ] || falha "remove left a database's timer enabled"
[ ! -e /etc/systemd/system/timers.target.wants/vaultrun-ponto@Sistema.timer ] || falha "remove left a points' timer enabled"
[ -f $dropin ] || falha "remove deleted the drop-in of a database's timer"
[ -f $dropinPontos ] || falha "remove deleted the drop-in of a points' timer"
cmp $pasta/CONFIG.ini "$scratch/CONFIG.editado" || falha "remove changed CONFIG.ini"
[ -f $pasta/registro.txt ] || falha "remove deleted registro.txt"
for f in "${escritos[@]}"; do [ -f "$pasta/$f" ] || falha "remove deleted $f"; done

passo "purge deletes them and leaves the archives"
apt-get purge -y vaultrun
for f in CONFIG.ini registro.txt "${escritos[@]}"; do [ ! -e "$pasta/$f" ] || falha "purge left $f"; done
[ ! -e $pasta ] || { ls -la $pasta; falha "purge left $pasta"; }
[ ! -e /etc/systemd/system/timers.target.wants/vaultrun.timer ] || falha "purge left the timer enabled"
[ ! -e $dropin ] && [ ! -e "$(dirname $dropin)" ] || falha "purge left $dropin"
[ ! -e $dropinPontos ] && [ ! -e "$(dirname $dropinPontos)" ] || falha "purge left $dropinPontos"
for a in "${arquivos[@]}"; do [ -f "$a" ] || falha "purge touched the archive $a"; done
ls -l "$backups"

passo "package test passed"
