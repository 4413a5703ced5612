# free_port: prints a loopback port that nothing listens on, chosen below the range the kernel
# hands out to outgoing connections. A server that is stopped and started again on its port
# (pause/resume) must find it unused: a port from the outgoing range can meanwhile be taken by
# any client connection on the machine, and the server then cannot bind it again.
free_port() {
  local low high port
  read -r low high < /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || { low=32768; high=60999; }
  for _ in $(seq 1 50); do
    if [ "$low" -gt 12000 ]; then
      port=$((10000 + RANDOM % (low - 10000)))
    else
      port=$((high + 1 + RANDOM % (65535 - high)))
    fi
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "$port"; return; fi
  done
  return 1
}
