# A private one-node Slurm cluster for the tests, sourced by a test script:
#
#   source slurm_cluster.sh
#   slurm_cluster_up STATE_DIR CPUS     # munged, slurmctld, slurmd started
#   ... sbatch / srun / squeue (SLURM_CONF is exported) ...
#   (stopped by the EXIT trap, also when the test fails)
#
# Nothing of the machine's own set-up is used or changed: the munge key,
# socket, pid and log files, slurm.conf and every state folder live under
# STATE_DIR, and the daemons are stopped by their process ids.  Debian starts
# no daemon at install (no systemd), so they are run in the foreground in
# the background of this shell.  proctrack/linuxproc and task/none keep
# cgroups out; config_overrides lets the node claim more CPUs than the
# machine has; the controller and the node listen on fixed ports of their
# own (26817, 26818).
SLURM_TEST_CTLD_PORT=26817
SLURM_TEST_SLURMD_PORT=26818
SLURM_TEST_MUNGE_PID=""
SLURM_TEST_DAEMON_PIDS=()

slurm_cluster_down() {
  if [[ -n "${SLURM_CONF:-}" && -f "$SLURM_CONF" ]]; then
    timeout 10 scontrol shutdown >/dev/null 2>&1 || true
  fi
  # slurmctld and slurmd end on the shutdown (given a few seconds, then
  # killed); munged only by its signal.
  local pid i
  for pid in "${SLURM_TEST_DAEMON_PIDS[@]}"; do
    for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [[ -n "$SLURM_TEST_MUNGE_PID" ]]; then
    kill "$SLURM_TEST_MUNGE_PID" 2>/dev/null || true
    wait "$SLURM_TEST_MUNGE_PID" 2>/dev/null || true
  fi
  SLURM_TEST_DAEMON_PIDS=()
  SLURM_TEST_MUNGE_PID=""
}

slurm_cluster_up() {
  local dir="$1" cpus="$2"
  mkdir -p "$dir"/{munge,state,spool,log}
  chmod 0755 "$dir/munge"  # munged refuses a socket folder others cannot enter
  # A local socket's path has room for 107 bytes: a deep build folder gets
  # its socket under /tmp, named after the folder so that two builds differ.
  local socket="$dir/munge/munge.socket"
  if (( ${#socket} > 100 )); then
    local tag
    tag="$(printf '%s' "$dir" | cksum | cut -d' ' -f1)"
    mkdir -p "/tmp/sdcodes-munge-$tag"
    chmod 0755 "/tmp/sdcodes-munge-$tag"
    socket="/tmp/sdcodes-munge-$tag/munge.socket"
  fi
  dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 status=none
  chmod 0400 "$dir/munge/munge.key"
  munged -F --force --key-file="$dir/munge/munge.key" --socket="$socket" \
    --pid-file="$dir/munge/munged.pid" --log-file="$dir/log/munged.log" \
    --seed-file="$dir/munge/munged.seed" >"$dir/log/munged.out" 2>&1 &
  SLURM_TEST_MUNGE_PID=$!
  local i
  for i in $(seq 100); do [[ -S "$socket" ]] && break; sleep 0.05; done
  [[ -S "$socket" ]] || { cat "$dir/log/munged.out" >&2; return 1; }

  cat >"$dir/slurm.conf" <<CONF
ClusterName=sdcodes-test
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$SLURM_TEST_CTLD_PORT
SlurmdPort=$SLURM_TEST_SLURMD_PORT
SlurmUser=$(id -un)
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SlurmdParameters=config_overrides
MailProg=/bin/true
MpiDefault=pmix
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=test Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF="$dir/slurm.conf"
  slurmctld -D -i >"$dir/log/slurmctld.out" 2>&1 &
  SLURM_TEST_DAEMON_PIDS+=($!)
  slurmd -D -N localhost >"$dir/log/slurmd.out" 2>&1 &
  SLURM_TEST_DAEMON_PIDS+=($!)
  for i in $(seq 200); do
    if sinfo -h -N -o '%T' 2>/dev/null | grep -qE '^(idle|mixed|allocated)'; then return 0; fi
    sleep 0.1
  done
  echo "the test cluster did not come up" >&2
  tail -n 20 "$dir"/log/*.log >&2 || true
  return 1
}
