# Sourced by ./stats and ./test before mpirun: OpenMPI on one machine or in a container, where
# the shared-memory transport's single-copy mechanism and remote shells are not available.
export OMPI_MCA_btl_vader_single_copy_mechanism=none
export OMPI_MCA_plm_rsh_agent=
export OMPI_MCA_rmaps_base_oversubscribe=1
export OMPI_ALLOW_RUN_AS_ROOT=1
export OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
