// How many threads the tool starts by default: the CPUs this process may run
// on (its affinity mask, which taskset, cgroups and Slurm's --cpus-per-task
// set), not the cores of the machine.  A job confined to one core that
// starts sixteen threads only makes them wait for each other.
#pragma once

namespace sdcodes {

// At least 1.
int UsableCpus();

}  // namespace sdcodes
