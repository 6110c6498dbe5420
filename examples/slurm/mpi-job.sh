#!/bin/bash
# A whole classification as one MPI job over many nodes: `sdcodes run`
# starts every interval as one MPI run over the whole allocation with srun
# (rank 0 hands out the matrices, every other rank works), so one job uses
# all its nodes, and a job that was killed (time limit, node failure) is
# resumed by submitting it again with the same RUNDIR: only the intervals
# that were not complete run again.
#
#   sbatch --nodes=4 --ntasks-per-node=16 mpi-job.sh \
#          --distance 6 --input 30_all --target 18 --interval-size 50 /shared/run36
#
# The arguments are those of `sdcodes run`; RUNDIR must be a folder every
# node sees under the same path (the files of every rank are written there).
# sdcodes and sdcodes-mpi-d4/-d6 must be installed on every node under the
# same path.  The MPI programs are started with SDCODES_LAUNCHER (default
# srun).  With Debian's Open MPI, srun needs --mpi=pmix unless slurm.conf says
# MpiDefault=pmix:
#
#   SDCODES_LAUNCHER='srun --mpi=pmix' sbatch ... mpi-job.sh ...
#
# `SDCODES_LAUNCHER=mpirun` works inside the allocation as well.  The time
# limit below is an example: a job that reaches it is resumed by submitting
# the same command again.
#SBATCH --job-name=sdcodes-mpi
#SBATCH --output=sdcodes-%j.out
#SBATCH --time=2-00:00:00
set -euo pipefail
exec "${SDCODES:-sdcodes}" run --launcher "${SDCODES_LAUNCHER:-srun}" "$@"
