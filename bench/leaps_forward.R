# SPDX-License-Identifier: MIT
# The forward selection of leaps::regsubsets on velto-fit's candidates, for
# the comparison with velto-fit's best-subset search (compare.sh): reads the
# candidates that candidates.py wrote, runs regsubsets(method = "forward")
# up to 19 terms besides the constant, and prints the CPU and wall seconds
# of that call and the model of the lowest BIC.
#
# usage: Rscript leaps_forward.R PREFIX
suppressMessages(library(leaps))
prefix <- commandArgs(trailingOnly = TRUE)[1]
head <- strsplit(readLines(paste0(prefix, ".txt"), n = 1), " ")[[1]]
m <- as.integer(head[1])
p <- as.integer(head[2])
names <- head[3:(2 + p)]
con <- file(paste0(prefix, ".bin"), "rb")
v <- readBin(con, "double", n = m * (p + 1), size = 8, endian = "little")
close(con)
y <- v[1:m]
x <- matrix(v[(m + 1):(m * (p + 1))], nrow = m, ncol = p)
colnames(x) <- names
rm(v)
t <- system.time(fit <- suppressWarnings(
  regsubsets(x, y, method = "forward", nvmax = 19, intercept = TRUE)))
s <- summary(fit)
best <- which.min(s$bic)
chosen <- names[s$which[best, -1]]
cat(sprintf("regsubsets cpu %.3f wall %.3f terms 1 %s\n",
            t[["user.self"]] + t[["sys.self"]], t[["elapsed"]],
            paste(chosen, collapse = " ")))
